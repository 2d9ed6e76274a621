// Runs inside the game's module (emcc --pre-js): the data folder (/data, where the preferences
// live) is kept in IndexedDB. It is read before main starts; every atomic write of the game
// (engine/core/WebAtomicFile.cpp) asks for a copy back, and the copies never overlap.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var dir = Module["tdDataDir"] || "/data";
  FS.mkdir(dir);
  var persistent = typeof indexedDB !== "undefined";
  if (persistent) {
    try {
      FS.mount(IDBFS, {}, dir);
    } catch (e) {
      persistent = false;
      console.warn("[warning] Web: no IndexedDB here; settings last until the page closes", e);
    }
  }
  if (!persistent) return;
  addRunDependency("td-data");
  FS.syncfs(true, function (error) {
    if (error) console.warn("[warning] Web: could not read the saved settings:", error);
    removeRunDependency("td-data");
  });

  var copying = false;
  var again = false;
  Module["tdPersistFiles"] = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.warn("[warning] Web: could not save the settings:", error);
      if (Module["onTdPersisted"]) Module["onTdPersisted"](!error);
      if (again) {
        again = false;
        Module["tdPersistFiles"]();
      }
    });
  };
});
