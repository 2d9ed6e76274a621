// Tumbledew: a touch game for children of two to six.
#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AssetLocation.h"
#include "app/AutoplaySequence.h"
#include "app/Gallery.h"
#include "app/RunStats.h"
#include "app/GameApp.h"
#include "app/GameRegistry.h"
#ifndef __EMSCRIPTEN__
#include "engagement/reminders/DesktopReminders.h"
#endif
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/EngineHost.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPlatform.h"
#endif
#include "engine/scene/ArtCache.h"

namespace {

// --assets, else the content the program was installed or built with.
std::string FindAssets(const td::AppOptions& options) {
    if (!options.assetsDir.empty()) return options.assetsDir;
    std::string programDir = ".";
    if (char* base = SDL_GetBasePath()) {
        programDir = base;
        SDL_free(base);
    }
    return td::FindAssetsDir(programDir).string();
}

#ifndef __EMSCRIPTEN__
// Which build this is: a rebuilt program may draw its pictures differently, so it keeps its own.
std::string BuildIdentity() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "unknown";
    auto size = fs::file_size(exe, ec);
    auto time = fs::last_write_time(exe, ec).time_since_epoch().count();
    return exe.string() + " " + std::to_string(size) + " " + std::to_string(time);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#if defined(__GLIBC__)
    // Pictures, copies and clips are large blocks: each gets pages of its own, handed back when
    // it is freed. Left to itself the allocator soon puts them in the heap, where the holes they
    // leave stay resident, and a session going from game to game keeps every screen's high mark.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
#ifndef __EMSCRIPTEN__
    // The user timer's run: show the reminders that are due, then leave.
    if (auto code = td::RunReminderCommand(args, td::RunNotifySend)) return *code;
#endif
    td::AppOptions options;
    std::string error;
    if (!td::ParseCommandLine(args, options, error)) {
        std::cerr << "tumbledew: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << td::CommandLineHelp();
        return 0;
    }
    std::optional<td::AutoplayPlan> plan;
    if (!options.autoplay.empty()) {
        plan = td::ParseAutoplayPlan(options.autoplay, error);
        if (!plan) {
            std::cerr << "tumbledew: " << error << "\n";
            return 2;
        }
    }
    std::string assets = FindAssets(options);
    td::GalleryContent gallery;
    if (!options.gallery.empty()) {
        std::string manifestError;
        auto manifest = td::AssetManifest::Load(assets + "/manifest.json", manifestError);
        if (!manifest) {
            std::cerr << "tumbledew: " << manifestError << "\n";
            return 1;
        }
        for (auto label : {"sea_creatures", "forest_characters"}) {
            std::vector<std::string> keys;
            for (auto* entry : manifest->WithLabel(label, td::AssetType::Sprite)) keys.push_back(entry->key);
            gallery.bundles.emplace_back(label, keys);
        }
        auto size = td::GallerySize(gallery);
        options.headless = true;
        options.width = static_cast<int>(size.x);
        options.height = static_cast<int>(size.y);
    }
#ifndef __EMSCRIPTEN__
    // A headless check without --data-dir keeps nothing, as everywhere else.
    // The file is read while the window opens and the app is made (nothing is drawn before that).
    std::shared_ptr<td::ArtCache> artCache;
    std::future<std::shared_ptr<td::ArtCache>> artRead;
    if (!options.headless || !options.dataDir.empty()) {
        std::string path =
            (std::filesystem::path(options.dataDir.empty() ? td::DefaultDataDir() : options.dataDir) / "cache" / "art.bin").string();
        artRead = std::async(std::launch::async, [path, identity = BuildIdentity()] {
            return std::make_shared<td::ArtCache>(path, identity);
        });
    }
#endif
    td::EngineHost host(options);
    if (!host.Start(assets + "/fonts", error)) {
        std::cerr << "tumbledew: " << error << "\n";
        return 1;
    }
#ifdef __EMSCRIPTEN__
    // The page's build ships the pictures that cost most to draw (scripts/web-build draws them).
    auto artCache = std::make_shared<td::ArtCache>(assets + "/cache/art.bin", "shipped", td::ArtCache::Mode::ReadOnly);
    td::UseArtCache(artCache);
#endif
    int status = EXIT_SUCCESS;
    {
        td::GameApp app(host, assets);
#ifndef __EMSCRIPTEN__
        // The models draw no pictures; the menu's are the first, so the read may run until now.
        if (artRead.valid()) td::UseArtCache(artCache = artRead.get());
#endif
        if (!options.gallery.empty()) {
            auto& store = app.Store();
            gallery.spriteByKey = [&store](const std::string& key) { return store.LoadSpriteNow(key); };
            bool ok = td::RenderGallery(host, gallery, options.gallery);
            std::cout << (ok ? "Gallery written to " : "Gallery incomplete: ") << options.gallery << "\n";
            return ok ? EXIT_SUCCESS : EXIT_FAILURE;
        }
        // The first frame shows the menu as soon as it is built; the rest follows in the next frames.
        app.BuildScene(td::GameApp::Screens::MenuFirst);
        td::RunStats stats(app.Scope().signalBus);
        // The session games' rounds end with the bus's finished signal, which the stats count already.
        for (auto& module : app.Modules())
            if (!module->FinishesOnBus()) stats.CountFinished(module->RoundsCompleted());
        std::unique_ptr<td::AutoplaySequence> player;
        bool composite = plan && (plan->game == "all" || plan->game == "grownups" || td::GrownUpFlow::IsFlow(plan->game));
        if (plan && composite) player = std::make_unique<td::AutoplaySequence>(*plan, app, host, stats);
        if (plan && !composite) {
            auto known = td::Autoplayer::TypeOf(plan->game);
            if (!known) {
                std::cerr << "tumbledew: the autoplayer can't play " << plan->game << " yet\n";
                return 2;
            }
            auto type = *known;
            std::string set = plan->args.empty() ? app.DefaultSet(type) : plan->args[0];
            bool setless = false;
            for (auto& rules : td::RegisteredPlans())
                if (rules.name == plan->game) setless = !rules.needsChoice;
            if (!setless && !app.Offers(type, set)) {
                std::cerr << "tumbledew: " << plan->game << " does not offer the set '" << set << "'\n";
                return 2;
            }
            player = std::make_unique<td::AutoplaySequence>(*plan, app, host, stats);
        }
#ifndef __EMSCRIPTEN__
        // Once the menu is up, the pictures go to disk and the copies read leave memory; later
        // screens' pictures follow each minute (a no-op when none was new), so none piles up.
        // The file is written on a thread of its own; it is looked for a few times a second until
        // written, so no frame waits on the disk and a still screen is not woken after.
        td::Subscriptions saveArt;
        td::Subscription artWritten;
        std::function<void()> takeArtUp = [&] {
            if (!artCache->FinishSave()) artWritten = host.Scheduler().Schedule(0.25, takeArtUp);
        };
        auto saveArtSoon = [&] {
            if (artCache->SaveInBackground()) artWritten = host.Scheduler().Schedule(0.25, takeArtUp);
        };
        if (artCache) {
            saveArt += host.Scheduler().Schedule(5.0, saveArtSoon);
            saveArt += host.Scheduler().SchedulePeriodic(60.0, saveArtSoon);
        }
#else
        // As on the desktop: the screens are built by then, and the shipped copies leave memory.
        td::Subscriptions freeArt;
        freeArt += host.Scheduler().Schedule(5.0, [&artCache] { artCache->Save(); });
#endif
#if defined(__GLIBC__)
        // A screen left behind frees its pictures in pieces the allocator keeps for itself; once
        // the next one has settled (not in its first busy frames), the free pages go back.
        td::Subscriptions trimOnChange;
        td::Subscription trimSoon;
        for (auto& module : app.Modules())
            trimOnChange += module->IsActive().Subscribe([&host, &trimSoon](bool) {
                trimSoon = host.Scheduler().Schedule(2.0, [] { malloc_trim(0); });
            });
#endif
        td::Vec2 laidOut = host.ScreenSize();
        app.OnScreenSize(laidOut);
#ifdef __EMSCRIPTEN__
        bool waiting = false;
#endif
        host.SetUpdate([&](double) {
            if (host.ScreenSize() != laidOut) app.OnScreenSize(laidOut = host.ScreenSize());
            if (player) player->Update();
#ifdef __EMSCRIPTEN__
            if (app.Store().WaitingForLateFiles() != waiting) td::ShowWebWaiting(waiting = !waiting);
#endif
        });
        host.Run();
#ifndef __EMSCRIPTEN__
        if (artCache) artCache->Save();
#endif
        host.Report().SetSection("rounds", stats.Rounds());
        host.Report().SetSection("signals", stats.Signals());
        if (player) host.Report().SetSection("autoplay", player->Report());
        if (auto* play = app.Play()) {
            auto& time = play->PlayTime();
            host.Report().SetSection("playtime", {{"rest_screens", time.RestsShown()},
                                                  {"today_seconds", time.TodaySeconds()},
                                                  {"limit_minutes", time.LimitMinutes().Value()},
                                                  {"child_lock", play->ChildLock().Enabled().Value()}});
        }
        const auto& spoken = app.Voice().Spoken();
        host.Report().SetSection("speech", {{"language", app.Languages().Current().Value()},
                                            {"clips", spoken.clips},
                                            {"live", spoken.live}});
        host.Finish();
        if (player && !player->Completed()) {
            std::cerr << "tumbledew: the autoplay plan did not complete\n";
            status = EXIT_FAILURE;
        } else if (player && host.Report().Errors() > 0) {
            std::cerr << "tumbledew: the autoplay plan completed with " << host.Report().Errors() << " errors logged\n";
            status = EXIT_FAILURE;
        }
    }
    return status;
}
