#pragma once
// Loads each published round's level by its id, builds it under the spawn root, picks its
// background colour, places the player's spawn, fades the level in and moves the round on:
// LevelLoaded once placed, LevelIsReady 1 s later. A missing or broken level file is logged and
// leaves the round in LevelLoading (LoadFailed turns true, so the screen can still be left).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetLoader.h"
#include "engine/assets/AssetManifest.h"
#include "engine/scene/Graphics.h"
#include "engine/ui/ViewManager.h"
#include "games/maze/views/MazeLevelView.h"

namespace td {

class MazeLevelLoader final : public Component {
public:
    static constexpr double ReadySeconds = 1.0;
    static constexpr float FadeInSeconds = 2.0f;
    // The results popup fades out first: both fades at once cost each frame of it twice.
    static constexpr float FadeInDelaySeconds = ViewManager::FadeSeconds;

    Camera* mazeCamera = nullptr;
    Node* mazeSpawnRoot = nullptr;

    // onPlaced runs after a level is built and before LevelLoaded is sent.
    void Init(const MazeViewServices& services, const IAssetLoader<TextAsset>& mazeLoader,
              const IAssetLoader<Sprite>& sprites, std::function<void()> showPopup,
              std::function<void(MazeLevelRoot&)> onPlaced = {});

    // The level on screen, or null.
    MazeLevelRoot* CurrentMaze() const { return _currentMaze; }
    // True from a failed load of the current round's level until the next round.
    ReadOnlyObservable<bool> LoadFailed() const { return _loadFailed.AsReadOnly(); }

private:
    void Load(const MazeRoundPtr& round);
    void LoadPictures(const MazeRoundPtr& round, MazeLevel level);
    void LoadPicture(const MazeRoundPtr& round, const std::shared_ptr<std::vector<std::string>>& keys, size_t next,
                     const std::shared_ptr<std::map<std::string, std::shared_ptr<Sprite>>>& pictures,
                     const std::shared_ptr<MazeLevel>& level);
    void Place(const MazeRoundPtr& round, const MazeLevel& level,
               const std::shared_ptr<std::map<std::string, std::shared_ptr<Sprite>>>& pictures);
    void DestroyCurrent();
    void Fail(const std::string& why);

    const MazeViewServices* _services = nullptr;
    const IAssetLoader<TextAsset>* _mazeLoader = nullptr;
    const IAssetLoader<Sprite>* _sprites = nullptr;
    std::function<void()> _showPopup;
    std::function<void(MazeLevelRoot&)> _onPlaced;
    MazeLevelRoot* _currentMaze = nullptr;
    ObservableValue<bool> _loadFailed{false};
    Subscriptions _load;  // the current round's load and its ready timer
    Subscriptions _bindings;
};

}  // namespace td
