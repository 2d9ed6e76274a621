/*
 * Turns drags into pulls on a circular physics body and copies that body's position to the node
 * each frame, so the walls decide where the character ends up. Init comes first: it stores the
 * services the other methods use and subscribes to the game. Going active loads the theme's
 * pictures; a new round runs Follow, which picks one, moves the body to the spawn point and fades
 * the sprite with the round's state. What belongs to one round sits in _round and is cleared when
 * the round changes, while _bindings holds the longer-lived subscriptions.
 */
#include "games/maze/views/MazePlayer.h"

#include "engine/core/Log.h"

namespace td {

std::vector<std::string> MazePlayer::BundlesOf(MazeTheme theme) {
    switch (theme) {
        case MazeTheme::Water: return {"sea_creatures"};
        case MazeTheme::Forest: return {"forest_characters"};
        case MazeTheme::None: break;
    }
    // An empty list makes LoadCharacters log an error and leave the character without pictures.
    return {};
}

void MazePlayer::Init(const MazeViewServices& services, const IAssetLoader<Sprite>& assetLoader, const Camera& camera,
                      const InputRouter& input) {
    TD_ASSERT(sprite != nullptr && spriteScaler != nullptr, "set the player's sprite and spriteScaler before Init");
    _services = &services;
    _assets = &assetLoader;
    _camera = &camera;
    _input = &input;
    // Kept as the base of every fade, because Fade overwrites the sprite's own alpha.
    _color = sprite->color;
    MakeBody(OutOfView.XY());

    auto& handler = GetNode().GetComponent<PointerHandler>() ? *GetNode().GetComponent<PointerHandler>()
                                                             : GetNode().AddComponent<PointerHandler>();
    handler.onBeginDrag = [this](const PointerEventData& d) { OnBeginDrag(d); };
    handler.onDrag = [this](const PointerEventData& d) { OnDrag(d); };
    handler.onEndDrag = [this](const PointerEventData& d) { OnEndDrag(d); };

    _bindings.Clear();
    _bindings += services.game.IsActive().Subscribe([this](bool active) {
        if (active) LoadCharacters(_services->game.Theme().Value());
    });
    _bindings += services.game.CurrentRound().Subscribe([this](const MazeRoundPtr& round) {
        // Cleared before anything else, so the old round's polling and state handlers can't act on
        // the new one.
        _round.Clear();
        if (!round) {
            // A finger still down when the round ends must start a new drag to move the character
            // in the next round.
            _dragged = false;
            MoveTo(OutOfView.XY());
            return;
        }
        Follow(round);
    });
    // The node shows where the body is.
    _bindings += services.scheduler.OnFrame([this](double) {
        if (_body) GetNode().SetWorldPosition(_body->Position());
    });
}

// Empties the old pictures first, so TryChooseSprite keeps returning false until the new bundle is
// in. theme and bundle are captured by value because the callback may run after this method has
// returned.
void MazePlayer::LoadCharacters(MazeTheme theme) {
    _playerSprites.clear();
    _spritesTheme = MazeTheme::None;
    auto bundles = TakeRandom(BundlesOf(theme), 1, _services->random);
    if (bundles.empty()) {
        Log::Error("Maze: no characters for theme {}", static_cast<int>(theme));
        return;
    }
    std::string bundle = bundles.front();
    _characters = _assets->LoadAssets(bundle).Subscribe([this, theme, bundle](const std::vector<std::shared_ptr<Sprite>>& all) {
        std::vector<std::shared_ptr<Sprite>> usable;
        for (auto& s : all)
            if (s) usable.push_back(s);
        if (usable.empty()) {
            Log::Error("Maze: the character bundle '{}' could not be loaded", bundle);
            return;
        }
        _playerSprites = std::move(usable);
        _spritesTheme = theme;
    });
}

// Compares themes as well as checking for pictures, so a character from another theme is never
// shown. The scale follows the body: radius 0.4 gives 0.4 * 2.6 = 1.04.
bool MazePlayer::TryChooseSprite() {
    if (_playerSprites.empty() || _spritesTheme != _services->game.Theme().Value()) return false;
    auto chosen = TakeRandom(_playerSprites, 1, _services->random);
    sprite->sprite = chosen.front();
    spriteScaler->scale = _radius * SpriteHeightPerRadius;
    spriteScaler->widthOrHeight = 0.5f;
    spriteScaler->DoScale();
    return true;
}

void MazePlayer::Follow(const MazeRoundPtr& round) {
    using State = MazeRound::State;
    if (!TryChooseSprite()) {
        // Checked once a frame until the theme's characters are in.
        auto poll = std::make_shared<Subscription>();
        *poll = _services->scheduler.OnFrame([this, poll](double) {
            if (TryChooseSprite()) poll->Dispose();
        });
        _round += Subscription([poll] { poll->Dispose(); });
    }
    auto states = round->CurrentState().AsObservable();
    // First() takes whichever state comes first, so a round terminated before its setup ends the
    // wait without a fade-in.
    _round += states.Where([](State s) { return s == State::LevelSetup || s == State::Terminated; })
                  .First()
                  .Subscribe([this](State s) {
                      if (s == State::LevelSetup) Fade(0, _color.a, FadeInSeconds);
                  });
    // Out of the way of the chest and the basket once the maze is done.
    _round += states.Where([](State s) { return s == State::ShowingResults; }).First().Subscribe([this](State) {
        // Starts from the present alpha, so a fade-in that is still running turns round without a
        // jump.
        Fade(sprite->color.a, 0, FadeOutSeconds);
    });
    // Dragging moves the character only while Playing: any pull still under way ends with it.
    _round += states.Subscribe([this](State s) {
        if (s != State::Playing && _body) _body->StopMoving();
    });
    _round += round->PlayerSpawnPos.Subscribe([this](const Vec3& p) { MoveTo(p.XY()); });
}

// Kills the running fade first, or two tweens would write the same alpha. The link to the node's
// lifetime matters because the callback holds a raw sprite pointer.
void MazePlayer::Fade(float from, float to, float seconds) {
    _fade.Kill();
    SpriteRenderer* target = sprite;
    Color base = _color;
    target->color = base.WithAlpha(from);
    _fade = _services->tweener.FromTo(from, to, seconds, [target, base](float a) { target->color = base.WithAlpha(a); });
    _fade.SetLink(GetNode().Lifetime());
}

void MazePlayer::MoveTo(Vec2 position) {
    if (_body) {
        // Without this, a pull still under way would drag the body from its new place towards the
        // old target.
        _body->StopMoving();
        _body->SetPosition(position);
    }
    GetNode().SetWorldPosition(position);
}

void MazePlayer::MakeBody(Vec2 at) {
    if (_body) _body->Destroy();
    _body = _services->physics.CreateBody(BodyType::Dynamic, at);
    ColliderOptions options;
    options.friction = 0;  // slides along a wall instead of sticking to it
    _body->AddCircle(_radius, {}, options);
    _body->SetFixedRotation(true);
    _body->SetGravityScale(0);
    _body->SetMaxSpeed(MaxSpeed);
    _body->SetUserData(std::string("player"));
    if (touchArea) {
        // The touch square's side is the diameter times 2.2: radius 0.4 gives 0.8 * 2.2 = 1.76.
        float d = _radius * 2 * TouchRadiusPerRadius;
        touchArea->size = Vec2{d, d};
    }
}

// Zero, negative or unchanged radii keep the present body. With no picture chosen yet, scaling is
// left to TryChooseSprite, which reads the new radius.
void MazePlayer::SetRadius(float radius) {
    if (radius <= 0 || radius == _radius) return;
    _radius = radius;
    MakeBody(_body ? _body->Position() : OutOfView.XY());
    if (sprite->sprite) {
        spriteScaler->scale = _radius * SpriteHeightPerRadius;
        spriteScaler->DoScale();
    }
}

MazeRoundPtr MazePlayer::PlayingRound() const {
    auto round = _services->game.CurrentRound().Value();
    return round && round->CurrentState().Value() == MazeRound::State::Playing ? round : nullptr;
}

void MazePlayer::OnBeginDrag(const PointerEventData&) {
    // A drag that began before Playing never moves the character, even once Playing starts.
    if (PlayingRound()) _dragged = true;
}

void MazePlayer::OnDrag(const PointerEventData& data) {
    if (!_dragged || !PlayingRound() || !_body) return;
    Vec2 world = _camera->ScreenToWorld(data.screenPosition, _input->ScreenSize());
    _body->MoveTowards(world);
}

void MazePlayer::OnEndDrag(const PointerEventData&) { _dragged = false; }

}  // namespace td
