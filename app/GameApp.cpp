#include "app/GameApp.h"

#include "engine/scene/Ui.h"

namespace td {

namespace {
AppScopeOptions ScopeOptions(EngineHost& host) {
    AppScopeOptions options;
    options.developmentBuild = host.IsDevelopmentBuild();
    InputRouter* input = &host.Input();
    options.backKeyReleasedThisFrame = [input] { return input->KeyReleasedThisFrame(Key::Back); };
    return options;
}

std::shared_ptr<FileAssetStore> MakeStore(EngineHost& host, const std::string& assetsDir) {
    return std::make_shared<FileAssetStore>(assetsDir, host.Scheduler(), host.Render().Factory());
}
}  // namespace

GameApp::GameApp(EngineHost& host, const std::string& assetsDir)
    : _host(host),
      _scope(host.Scheduler(), ScopeOptions(host)),
      _tweener(host.Scheduler()),
      _views(_tweener),
      _store(MakeStore(host, assetsDir)),
      _sprites(std::static_pointer_cast<IKeyedAssetStore<Sprite>>(_store)),
      _pieces(std::static_pointer_cast<IKeyedAssetStore<ScenePiece>>(_store)) {}

GameApp::~GameApp() {
    // Presenters in the scene hold references into this object: the scene goes first.
    while (_host.Root().ChildCount() > 0) _host.Root().Child(0).DetachFromParent();
}

void GameApp::BuildScene() {
    auto& cameraNode = _host.Root().CreateChild("Main Camera");
    auto& camera = cameraNode.AddComponent<Camera>();
    camera.orthographicSize = 5;
    camera.background = {0.62f, 0.86f, 0.96f, 1};

    auto& canvas = _host.Root().CreateChild("Master Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    _masterCanvas = &canvas;
    BuildShowcase(canvas);
}

void GameApp::BuildShowcase(Node& canvas) {
    // Until the menu is in: the five sets' pictures bob in a row, and a tap makes one jump.
    const char* keys[] = {"farm_4", "africa_1", "d2", "digit_3", "shape_5"};
    for (int i = 0; i < 5; ++i) {
        auto& n = canvas.CreateChild(keys[i]);
        auto& rt = n.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.1f + 0.2f * static_cast<float>(i), 0.5f};
        rt.sizeDelta = {200, 200};
        auto& image = n.AddComponent<Image>();
        image.preserveAspect = true;
        image.enabled = false;
        auto& button = n.AddComponent<Button>();
        Node* node = &n;
        _subscriptions += button.onClick.Subscribe([this, node] {
            _tweener.Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                           Vec2{0.25f, 0.25f}, 0.4f, 6, 1)
                .SetLink(node->Lifetime());
        });
        _subscriptions += _sprites.LoadPrefabObservable("", keys[i]).Subscribe([&image](const std::shared_ptr<Sprite>& s) {
            if (!s) return;
            image.sprite = s;
            image.enabled = true;
        });
        auto bob = _tweener.To([&rt] { return rt.anchoredPosition.y; }, [&rt](float y) { rt.anchoredPosition.y = y; },
                               -30.0f, 0.9f);
        bob.SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine).SetDelay(0.15f * static_cast<float>(i));
        bob.SetLink(n.Lifetime());
    }
    auto& title = canvas.CreateChild("Title");
    auto& rt = title.AddComponent<RectTransform>();
    rt.anchorMin = {0, 0.08f};
    rt.anchorMax = {1, 0.08f};
    rt.sizeDelta = {0, 110};
    auto& text = title.AddComponent<Text>();
    text.text = "Tumbledew";
    text.fontSize = 84;
    text.color = {1, 1, 1, 1};
    text.outline = 4;
    text.outlineColor = {0.25f, 0.45f, 0.75f, 1};
}

}  // namespace td
