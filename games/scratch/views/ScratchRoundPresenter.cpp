#include "games/scratch/views/ScratchRoundPresenter.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

namespace {

std::string MessageOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "";
}

}  // namespace

ScratchRoundPresenter::~ScratchRoundPresenter() {
    // The run finishes or fails on its own; its handlers check the node's lifetime.
    _run.Detach();
}

void ScratchRoundPresenter::Init(ScratchRoundModel& roundModel, IAssetLoader<Sprite>& assetLoader,
                                 GameModel& gameModel, Views views) {
    TD_ASSERT(views.gameCanvas && views.rawImage && views.imageScratch && views.resizer && views.animator,
              "ScratchRoundPresenter needs every view of the screen; build it with BuildScratchScreen");
    _roundModel = &roundModel;
    _assetLoader = &assetLoader;
    _views = views;

    _subscriptions += gameModel.GameEventsObservable().Subscribe([this](const GameEventArgs& e) {
        // A finished scratch game takes its canvas away too; left up, it would cover the menu.
        _views.gameCanvas->SetActive(e.GameType == GameType::ScratchPictureDrawing &&
                                     e.EventType != GameEventType::Stopping && e.EventType != GameEventType::Finished);
    });
    _subscriptions += roundModel.CurrentElement().Subscribe([this](const GameElementModelPtr& element) {
        if (element) ShowElement(element);
    });
}

void ScratchRoundPresenter::ShowElement(const GameElementModelPtr& element) {
    _views.rawImage->enabled = false;
    _run.Dispose();
    auto received = std::make_shared<bool>(false);
    // Drawn across most of the screen, the picture comes in its large size where there is one.
    const bool large = !element->LargeId().empty();
    const std::string bundle = element->AssetBundleName(), key = large ? element->LargeId() : element->Id();
    _load = _assetLoader->LoadPrefabObservable(bundle, key)
                .Subscribe(
                    [this, received, bundle, key, large](const std::shared_ptr<Sprite>& picture) {
                        *received = true;
                        if (!picture || !picture->texture) {
                            Log::Error("Scratch: no picture '{}' in bundle '{}'", key, bundle);
                            return;
                        }
                        StartRun(picture, large ? LargeScale : 1);
                    },
                    [](std::exception_ptr error) { Log::Error(MessageOf(error)); },
                    [received, bundle, key] {
                        if (!*received) Log::Error("Scratch: the load of picture '{}' ({}) gave nothing", key, bundle);
                    });
}

void ScratchRoundPresenter::StartRun(const std::shared_ptr<Sprite>& picture, int scale) {
    // The mask is a fixed share of the picture's texels: on the large picture the brush grows with
    // it, so a rub uncovers as much as on the usual one.
    _views.imageScratch->brush = RawImageScratch::Brush::SoftRound(BrushTexels * scale);
    _views.resizer->Resize(static_cast<float>(picture->texture->Width()),
                           static_cast<float>(picture->texture->Height()));
    _views.rawImage->enabled = true;
    _views.rawImage->sprite = picture;
    _run = _views.imageScratch->CreateScratchCompletedEventObservable(picture).Subscribe(
        [this, life = GetNode().Lifetime()](bool revealed) {
            if (life.expired()) return;
            if (!revealed) {
                _views.animator->SetTrigger("Blink");
                return;
            }
            OnRevealed();
        },
        [](std::exception_ptr error) { Log::Info(MessageOf(error)); });
}

void ScratchRoundPresenter::OnRevealed() {
    _views.imageScratch->OpenAllImage();
    Node& frame = _views.animator->GetNode();
    _views.animator->Play("Idle");  // a Blink in progress would fight the pop over the scale
    frame.SetLocalScale({1, 1});
    if (_views.tweener) {
        Node* node = &frame;
        _views.tweener->Punch([node] { return node->LocalScale(); }, [node](Vec2 s) { node->SetLocalScale(s); },
                              {0.08f, 0.08f}, 0.6f, 4, 0.5f)
            .SetLink(frame.Lifetime());
    }
    if (_views.praise) _views.praise();
    _roundModel->NotifyRoundFinished.Execute();
}

}  // namespace td
