/*
 * Turns a published round into a level on screen through a chain of callbacks: load the text,
 * parse it, fetch the pictures, build the level, then send the round its events. The pending step
 * of the chain is kept in _load, so clearing that stops the chain wherever it stands. The
 * callbacks hold the round weakly and give up if it has gone. Init has to come first, as it stores
 * the services and starts the chain.
 */
#include "games/maze/views/MazeLevelLoader.h"

#include <map>

#include "engine/core/Log.h"

namespace td {

void MazeLevelLoader::Init(const MazeViewServices& services, const IAssetLoader<TextAsset>& mazeLoader,
                           const IAssetLoader<Sprite>& sprites, std::function<void()> showPopup,
                           std::function<void(MazeLevelRoot&)> onPlaced) {
    TD_ASSERT(mazeSpawnRoot != nullptr, "set mazeSpawnRoot before Init: the level is built under it");
    _services = &services;
    _mazeLoader = &mazeLoader;
    _sprites = &sprites;
    _showPopup = std::move(showPopup);
    _onPlaced = std::move(onPlaced);
    _bindings.Clear();
    _bindings += services.game.IsActive().Subscribe([this](bool active) {
        if (active) return;
        // Pending loads go before the level, so none of them can place a new one after the game
        // has closed.
        _load.Clear();
        DestroyCurrent();
    });
    // A null round is ignored, so the old level stays up until the next one is placed or the game
    // turns inactive.
    _bindings += services.game.CurrentRound().Subscribe([this](const MazeRoundPtr& round) {
        if (round) Load(round);
    });
}

void MazeLevelLoader::Load(const MazeRoundPtr& round) {
    // Stops an earlier round's load and ready timer, which would otherwise place the wrong level.
    _load.Clear();
    _loadFailed.Set(false);
    std::weak_ptr<MazeRound> weak = round;
    std::string id = round->Id();
    _load += _mazeLoader->LoadPrefabObservable("", id).Subscribe([this, weak, id](const std::shared_ptr<TextAsset>& text) {
        auto current = weak.lock();
        if (!current) return;
        if (!text) return Fail(fmt::format("Maze: the level '{}' is missing", id));
        std::string error;
        auto level = ParseMazeLevel(text->bytes, error);
        if (!level) return Fail(fmt::format("Maze: the level '{}' is broken: {}", id, error));
        // Place picks a colour by index, so an empty list has to be turned away here; the range
        // there would run from 0 to -1.
        if (level->backgroundColors.empty()) return Fail(fmt::format("Maze: the level '{}' has no background colour", id));
        LoadPictures(current, std::move(*level));
    });
}

void MazeLevelLoader::LoadPictures(const MazeRoundPtr& round, MazeLevel level) {
    // The level is placed once its pictures are in, so it never shows with holes.
    auto keys = std::make_shared<std::vector<std::string>>(PictureKeysOf(level));
    auto pictures = std::make_shared<std::map<std::string, std::shared_ptr<Sprite>>>();
    auto shared = std::make_shared<MazeLevel>(std::move(level));
    LoadPicture(round, keys, 0, pictures, shared);
}

void MazeLevelLoader::LoadPicture(const MazeRoundPtr& round, const std::shared_ptr<std::vector<std::string>>& keys,
                                  size_t next, const std::shared_ptr<std::map<std::string, std::shared_ptr<Sprite>>>& pictures,
                                  const std::shared_ptr<MazeLevel>& level) {
    // The index walks the keys by recursion: with two keys it is 0, then 1, and at 2 the level is
    // placed. No keys at all would lead straight to Place.
    if (next == keys->size()) return Place(round, *level, pictures);
    // One at a time: decoding a level's pictures together stalls the frame the results popup hides in.
    std::weak_ptr<MazeRound> weak = round;
    const std::string& key = (*keys)[next];
    _load += _sprites->LoadPrefabObservable("", key).Subscribe(
        [pictures, key](const std::shared_ptr<Sprite>& sprite) { (*pictures)[key] = sprite; }, {},
        [this, weak, keys, next, pictures, level] {
            // The next picture starts when this load completes, not when its sprite arrives. A
            // null sprite is merely stored, and the builder logs it as missing.
            if (auto current = weak.lock()) LoadPicture(current, keys, next + 1, pictures, level);
        });
}

void MazeLevelLoader::Place(const MazeRoundPtr& round, const MazeLevel& level,
                            const std::shared_ptr<std::map<std::string, std::shared_ptr<Sprite>>>& pictures) {
    auto& services = *_services;
    // The old level is removed just before the new one is built, so it stays visible while the
    // files load.
    DestroyCurrent();
    // The bounds are the first and last index: 0 and 2 for three colours.
    int chosen = services.random.Range(0, static_cast<int>(level.backgroundColors.size()) - 1);
    Color background = level.backgroundColors[static_cast<size_t>(chosen)];
    if (mazeCamera) mazeCamera->background = background;
    // The lookup shares ownership of the map and gives null for an unknown key.
    MazeSprites lookup = [pictures](const std::string& key) -> std::shared_ptr<Sprite> {
        auto it = pictures->find(key);
        return it == pictures->end() ? nullptr : it->second;
    };
    auto& maze = BuildMazeLevel(*mazeSpawnRoot, level, services, lookup, _showPopup, background);
    _currentMaze = &maze;
    // Runs before the fade is set up, so sprites that the callback adds under the level fade in as
    // well.
    if (_onPlaced) _onPlaced(maze);

    Vec2 spawn = maze.info->playerSpawnPoint ? maze.info->playerSpawnPoint->WorldPosition() : level.spawn;
    round->PlayerSpawnPos.Set(Vec3(spawn, 0));

    for (auto* renderer : maze.GetNode().GetComponentsInChildren<SpriteRenderer>()) {
        // The full colour is kept before the sprite is made transparent, so each one returns to
        // its own alpha: the finish glow goes back to 0.45, not to 1.
        Color color = renderer->color;
        renderer->color = color.WithAlpha(0);
        auto fade = services.tweener.FromTo(color.WithAlpha(0), color, FadeInSeconds,
                                            [renderer](Color c) { renderer->color = c; });
        fade.SetDelay(FadeInDelaySeconds).SetLink(renderer->GetNode().Lifetime());
        // Kept on the level so that MazeResults can stop the fade if the finish comes early.
        maze.fadeIn.push_back(fade);
    }

    round->SendEvent(MazeRound::Event::LevelLoaded);
    std::weak_ptr<MazeRound> weak = round;
    // Sits in _load, so a new round or the game's end cancels it. At 1 s it comes before the 2 s
    // fade is over, so play can begin during the fade.
    _load += services.scheduler.Schedule(ReadySeconds, [weak] {
        if (auto current = weak.lock()) current->SendEvent(MazeRound::Event::LevelIsReady);
    });
}

void MazeLevelLoader::DestroyCurrent() {
    if (!_currentMaze) return;
    Node& node = _currentMaze->GetNode();
    // Cleared before the node is detached, so CurrentMaze can't hand out a level that is being
    // destroyed.
    _currentMaze = nullptr;
    node.DetachFromParent();  // the returned owner ends here, and the level with it
}

// Sends the round no event: it stays in LevelLoading, the state MazeExitButton looks for together
// with this flag.
void MazeLevelLoader::Fail(const std::string& why) {
    Log::Error(why);
    _loadFailed.Set(true);
}

}  // namespace td
