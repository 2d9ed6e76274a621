#pragma once
// The character the child drags through the maze: a dynamic circle body that MoveTowards pulls
// after the finger, so the walls stop it. It takes a random character of the running theme's
// bundle, fades in with each level and waits far outside the view between rounds.
#include <memory>
#include <string>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/scene/Input.h"
#include "engine/scene/ViewUtilities.h"
#include "games/maze/views/MazeLevelView.h"

namespace td {

class MazePlayer final : public Component {
public:
    static constexpr Vec3 OutOfView{1000, 0, 0};
    static constexpr float FadeInSeconds = 2.0f;
    static constexpr float FadeOutSeconds = 0.5f;
    static constexpr float DefaultRadius = 0.4f;
    static constexpr float MaxSpeed = 40;          // units a second: quick, yet each step stays small
    static constexpr float SpriteHeightPerRadius = 2.6f;
    static constexpr float TouchRadiusPerRadius = 2.2f;  // small fingers need a bigger target

    SpriteRenderer* sprite = nullptr;
    SpriteScaler* spriteScaler = nullptr;
    SpriteRenderer* touchArea = nullptr;  // invisible; takes the presses around the character

    // camera and input turn pointer positions into world points.
    void Init(const MazeViewServices& services, const IAssetLoader<Sprite>& assetLoader, const Camera& camera,
              const InputRouter& input);

    // The bundle names of a theme (one is chosen at random per start).
    static std::vector<std::string> BundlesOf(MazeTheme theme);

    // A new body of this radius at the same place (a level's own player size).
    void SetRadius(float radius);
    float Radius() const { return _radius; }
    PhysicsBody& Body() const { return *_body; }
    const std::shared_ptr<PhysicsBody>& BodyHandle() const { return _body; }
    bool IsDragged() const { return _dragged; }
    const std::vector<std::shared_ptr<Sprite>>& PlayerSprites() const { return _playerSprites; }

    void OnBeginDrag(const PointerEventData& data);
    void OnDrag(const PointerEventData& data);
    void OnEndDrag(const PointerEventData& data);

private:
    MazeRoundPtr PlayingRound() const;
    void LoadCharacters(MazeTheme theme);
    void Follow(const MazeRoundPtr& round);
    bool TryChooseSprite();
    void MoveTo(Vec2 position);
    void MakeBody(Vec2 at);
    void Fade(float from, float to, float seconds);

    const MazeViewServices* _services = nullptr;
    const IAssetLoader<Sprite>* _assets = nullptr;
    const Camera* _camera = nullptr;
    const InputRouter* _input = nullptr;
    std::shared_ptr<PhysicsBody> _body;
    float _radius = DefaultRadius;
    bool _dragged = false;
    std::vector<std::shared_ptr<Sprite>> _playerSprites;
    MazeTheme _spritesTheme = MazeTheme::None;
    Color _color = Color::White();
    Tween _fade;
    Subscription _characters;
    Subscriptions _round;
    Subscriptions _bindings;
};

}  // namespace td
