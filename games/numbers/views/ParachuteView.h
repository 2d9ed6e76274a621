#pragma once
// One box of the counting game on screen. The node sits on the box's landing point (the middle of
// the box's bottom edge); a tap anywhere on its sprites is handed to the box's model.
//
//   Parachute        PointerHandler
//     Canopy         at the box's top; its rotation sways while falling
//       Strings      SpriteRenderer
//       Dome         SpriteRenderer
//     Box            at the landing point; pulses on landing
//       Art          SpriteRenderer: the catalogue's box picture, or a stand-in
//     Holder         pulses when the box opens
//       Picture      SpriteRenderer: the element's picture
//
// The digit art of the model is not drawn: nothing in the round ever shows it.
#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "content/AssetLoader.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Graphics.h"
#include "engine/scene/Ui.h"
#include "engine/tween/Tweener.h"
#include "games/numbers/Parachute.h"

namespace td {

// The sounds a box asks for, as cue names for the screen's sound player.
namespace NumbersCues {
inline constexpr std::string_view Landed = "numbers_landed";
inline constexpr std::string_view BoxOpened = "numbers_box_opened";
inline constexpr std::string_view WrongKey = "numbers_wrong_key";
}  // namespace NumbersCues

// Hides the node now and deletes it at the start of the next frame, so a removal asked for while
// the scene is being walked (a tap, a tween's end) never pulls a node from under the walker.
void RemoveNodeLater(FrameScheduler& scheduler, Node& node);

// What every box of one screen shares; must outlive the boxes.
struct ParachuteViewServices {
    FrameScheduler& scheduler;
    Tweener& tweener;
    const IAssetLoader<Sprite>& sprites;
    std::function<void(std::string_view cue)> playCue;
    // The closed box's art; each box follows it (a loaded picture replaces the stand-in).
    ReadOnlyObservable<std::shared_ptr<Sprite>> boxArt;
    // Where bursts go: they outlive the box that made them.
    Node& effects;
};

class ParachuteView final : public IParachuteView {
public:
    static constexpr float BoxSize = 2.2f;       // world units, about 94 px on a 960 x 600 screen
    static constexpr float PictureSize = 2.0f;   // the picture fits in this square
    static constexpr Vec2 CanopySize{3.4f, 1.7f};
    static constexpr float StringLength = 1.3f;
    static constexpr float BurstSecs = 1.0f;     // the burst's stars are gone by then
    static constexpr int BurstStarCount = 14;

    // Builds the box's node under parent and starts loading the picture of info.ElementId.
    ParachuteView(Node& parent, const ParachuteViewServices& services, const ParachuteInfo& info);
    // The node goes too (on the next frame), unless the scene took it already.
    ~ParachuteView() override;
    ParachuteView(const ParachuteView&) = delete;
    ParachuteView& operator=(const ParachuteView&) = delete;

    // Taps go to this box from now on.
    void BindBox(std::weak_ptr<Parachute> box);

    // Null once the node is gone.
    Node* GetNode() const;
    Node* Part(ParachutePart part) const;
    bool IsPartShown(ParachutePart part) const;
    // The middle of the box (the picture's place once open), in world units.
    Vec2 BoxCentre() const;
    SpriteRenderer& BoxSprite() const { return *_boxSprite; }
    SpriteRenderer& PictureSprite() const { return *_picture; }

    // --- IParachuteView ---
    void SetVisible(ParachutePart part, bool visible) override;
    void SetPosition(const Vec3& position) override;
    void MoveTo(const Vec3& to, float seconds) override;
    void Punch(ParachutePunch target, const PunchSettings& punch) override;
    void Play(ParachuteSound sound) override;
    void SpawnBurst(const Vec3& at) override;
    void Destroy() override;

private:
    bool Alive() const { return !_life.expired(); }
    void ShowPicture(const std::shared_ptr<Sprite>& sprite);

    FrameScheduler& _scheduler;
    Tweener& _tweener;
    std::function<void(std::string_view)> _playCue;
    Node& _effects;
    std::weak_ptr<void> _effectsLife;
    std::string _elementId;

    Node* _node = nullptr;
    std::weak_ptr<void> _life;
    Node* _canopy = nullptr;
    Node* _boxNode = nullptr;
    Node* _holder = nullptr;
    SpriteRenderer* _boxSprite = nullptr;
    SpriteRenderer* _picture = nullptr;
    PointerHandler* _tap = nullptr;

    Tween _move;
    std::array<Tween, 3> _punches;  // by ParachutePunch
    Subscription _pictureLoad;
    Subscription _boxArt;
    bool _destroyed = false;
};

}  // namespace td
