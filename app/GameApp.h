#pragma once
// The running game: the application scope of models, the engine services the screens use, and
// the scene built from them.
#include <memory>
#include <string>

#include "app/AppScope.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/platform/EngineHost.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"

namespace td {

class GameApp {
public:
    GameApp(EngineHost& host, const std::string& assetsDir);
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    void BuildScene();

    AppScope& Scope() { return _scope; }
    FileAssetStore& Store() { return *_store; }
    IAssetLoader<Sprite>& Sprites() { return _sprites; }
    IAssetLoader<ScenePiece>& Pieces() { return _pieces; }
    Tweener& Tweens() { return _tweener; }
    ViewManager& Views() { return _views; }
    Node& MasterCanvas() { return *_masterCanvas; }

private:
    void BuildShowcase(Node& canvas);

    EngineHost& _host;
    AppScope _scope;
    Tweener _tweener;
    ViewManager _views;
    std::shared_ptr<FileAssetStore> _store;
    KeyedAssetLoader<Sprite> _sprites;
    KeyedAssetLoader<ScenePiece> _pieces;
    Node* _masterCanvas = nullptr;
    Subscriptions _subscriptions;
};

}  // namespace td
