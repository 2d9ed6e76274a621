#pragma once
// The running game: the application scope of models, the engine services the screens use, and
// the scene built from them (menu, the drag-and-drop board, the scratch picture).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppAudio.h"
#include "app/AppConfig.h"
#include "app/Bootstrap.h"
#include "app/GrownUps.h"
#include "app/PlayControls.h"
#include "engagement/analytics/AnalyticsEventHandler.h"
#include "engagement/analytics/AnalyticsStarter.h"
#include "engagement/analytics/CloudAnalytics.h"
#include "engagement/analytics/EngineAnalytics.h"
#include "engine/net/HttpClient.h"
#include "engine/tts/ClipBank.h"
#include "audio/speech/LanguageChanger.h"
#include "app/AppScope.h"
#include "audio/settings/views/SettingsPopup.h"
#include "navigation/gate/views/ParentalGates.h"
#include "navigation/gate/ParentalGatesModel.h"
#include "engine/assets/FileAssetStore.h"
#include "engine/platform/EngineHost.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/ViewManager.h"
#include "games/maze/BasketModel.h"
#include "games/maze/MazeGame.h"
#include "games/maze/views/MazeScreen.h"
#include "games/memory/MemoryGame.h"
#include "games/numbers/NumbersGame.h"
#include "games/popit/PopItGame.h"
#include "games/popit/views/PopItScreen.h"
#include "games/numbers/views/NumbersScreen.h"
#include "games/memory/views/MemoryScreen.h"
#include "games/puzzle/views/PuzzleScreen.h"
#include "games/scratch/views/ScratchScreen.h"
#include "engine/ui/BackKeyLeaves.h"
#include "navigation/menu/MainMenu.h"

namespace td {

class GameApp {
public:
    GameApp(EngineHost& host, const std::string& assetsDir);
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    ~GameApp();

    void BuildScene();
    void OnScreenSize(Vec2 size);

    AppScope& Scope() { return _scope; }
    FileAssetStore& Store() { return *_store; }
    IAssetLoader<Sprite>& Sprites() { return _sprites; }
    IAssetLoader<ScenePiece>& Pieces() { return _pieces; }
    Tweener& Tweens() { return _tweener; }
    AppAudio& Audio() { return *_audio; }
    ParentalGatesModel& Gate() { return _gate; }
    IPreferences& Preferences() { return *_preferences; }
    // The grown-ups' corner of the menu, for the autoplayer.
    Node* SettingsButtonNode() const { return _settingsButton; }
    const ParentalGates* GateView() const { return _gateView; }
    const SettingsPopup& SettingsView() const { return _settingsPopup; }
    GrownUps* GrownUpServices() { return _grownUps.get(); }
    ViewManager& Views() { return _views; }
    // The daily limit, the rest screen, the child lock and the week chart; none before BuildScene.
    PlayControls* Play() { return _playControls.get(); }
    bool Resting() const;

    // What the autoplayer looks at to decide where to touch.
    std::optional<GameType> MenuKind() const;
    Node* MenuKindButton(GameType type) const;
    Node* MenuSetButton(GameType type, const std::string& set) const;
    Node* MenuBackButton(GameType type) const;
    std::string DefaultSet(GameType type) const;
    bool Offers(GameType type, const std::string& set) const;
    Node* GameExitButton(GameType type) const;
    Node* DraggableNode() const;
    bool DraggableShown() const;
    std::vector<std::pair<Node*, DropZoneModelPtr>> Zones() const;
    Node* ScratchPictureNode() const;
    bool ScratchWaiting() const;
    Node* MenuMazeButton(const std::string& theme, const std::string& shape) const;
    bool MazeActive() const { return _mazeGame.IsActive().Value(); }
    const void* MazeRoundToken() const { return _mazeGame.CurrentRound().Value().get(); }
    bool MazePlaying() const;
    std::vector<Vec2> MazePathOnScreen() const;  // the level's solution, from the character's place
    Node* MazePopupClose() const { return _maze.PopupCloseButton(); }
    bool MazeSparksFalling() const;
    std::optional<Vec2> BasketOnScreen() const;
    std::optional<float> NearestSparkX() const;
    int MazesCompleted() const { return _mazesCompleted; }
    int BasketCatches() const { return _basketCatches; }
    // Each maze completed, by its round title.
    Observable<RoundTitle> MazeCompletedObservable() const { return _mazeCompleted.AsObservable(); }
    MazeGame& Maze() { return _mazeGame; }

    MemoryGame& Memory() { return _memoryGame; }
    const MemoryScreen& MemoryView() const { return _memory; }
    Node* MenuMemorySize(MemoryGameSize size) const { return _menu ? _menu->FindMemorySizeToggle(size) : nullptr; }
    // Each memory board cleared, by its round title.
    Observable<RoundTitle> MemoryCompletedObservable() const { return _memoryCompleted.AsObservable(); }
    int MemoryBoardsCompleted() const { return _memoryBoardsCompleted; }

    NumbersGame& Numbers() { return _numbersGame; }
    const NumbersScreen& NumbersView() const { return _numbers; }
    // Each answer of the counting game, by its round title.
    Observable<RoundTitle> NumbersCompletedObservable() const { return _numbersCompleted.AsObservable(); }
    int NumbersRoundsCompleted() const { return _numbersRoundsCompleted; }

    PopItGame& Popit() { return *_popitGame; }
    const PopItScreen& PopitView() const { return _popit; }
    Node* MenuPopitButton(const std::string& board) const { return _menu ? _menu->FindPopitButton(board) : nullptr; }

private:
    void StartGame(const StartGameData& data);
    void LoadLanguages(const std::string& assetsDir);
    void BuildGrownUpsLayer();
    void BuildPlayControls(Node& popups);
    // The picture standing for a game in the week chart.
    std::shared_ptr<Sprite> GamePicture(const std::string& game);
    void StartVoice(const std::string& assetsDir);
    // A term's text in the current language, spoken.
    void SayTerm(const std::string& term);

    EngineHost& _host;
    std::optional<std::filesystem::path> _dataDir;  // none: a headless check that keeps nothing
    std::unique_ptr<IPreferences> _preferences;
    AppConfig _config;
    std::unique_ptr<IHttpClient> _http;
    std::unique_ptr<CloudAnalytics> _cloud;
    std::unique_ptr<EngineAnalytics> _engineAnalytics;
    AppScope _scope;
    std::unique_ptr<IAnalyticsStarter> _analyticsStarter;
    std::unique_ptr<ClipBank> _clips;
    std::unique_ptr<LanguageChanger> _languageChanger;
    std::unique_ptr<AppAudio> _audio;
    ParentalGatesModel _gate;
    Tweener _tweener;
    ViewManager _views;
    std::shared_ptr<FileAssetStore> _store;
    KeyedAssetLoader<Sprite> _sprites;
    KeyedAssetLoader<ScenePiece> _pieces;
    KeyedAssetLoader<TextAsset> _levels;
    std::unique_ptr<IScratchInputService> _scratchInput;
    MazeGame _mazeGame;
    BasketModel _basket;
    MazeScreen _maze;
    int _mazesCompleted = 0;
    int _basketCatches = 0;
    Subject<RoundTitle> _mazeCompleted;
    MemoryGame _memoryGame;
    MemoryScreen _memory;
    Subject<RoundTitle> _memoryCompleted;
    int _memoryBoardsCompleted = 0;
    NumbersGame _numbersGame;
    NumbersScreen _numbers;
    Subject<RoundTitle> _numbersCompleted;
    int _numbersRoundsCompleted = 0;
    std::unique_ptr<PopItGame> _popitGame;  // made once the music switch exists
    PopItScreen _popit;
    std::optional<MainMenu> _menu;
    ParentalGates* _gateView = nullptr;
    SettingsPopup _settingsPopup;
    Node* _settingsButton = nullptr;
    std::unique_ptr<AnalyticsEventHandler> _analyticsEvents;
    std::unique_ptr<Bootstrap> _bootstrap;
    std::unique_ptr<AssetBundleWarmup> _warmup;
    std::unique_ptr<GrownUps> _grownUps;
    std::unique_ptr<PlayControls> _playControls;
    ScratchScreen _scratch;
    PuzzleScreen _puzzle;
    GameExitControls* _scratchExit = nullptr;
    Subscriptions _subscriptions;
    std::vector<std::unique_ptr<BackKeyLeaves>> _backKeyLeaves;
};

}  // namespace td
