#pragma once
// Draws the scene with SDL's 2D renderer: world sprites through the camera, then the canvases.
// Every sprite is two triangles (SDL_RenderGeometry), so rotation, tint and alpha come free.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/KeptLayer.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/TextFit.h"

typedef struct _TTF_Font TTF_Font;

namespace td {

// A texture in SDL's memory.
class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height) : _texture(texture), _width(width), _height(height) {}
    ~SdlTexture() override;
    int Width() const override { return _width; }
    int Height() const override { return _height; }
    SDL_Texture* Native() const { return _texture; }

private:
    SDL_Texture* _texture;
    int _width, _height;
};

struct RenderStats {
    int drawItems = 0;
    int triangles = 0;
    int textTexturesMade = 0;
    int pixelTexturesMade = 0;  // renderer copies of pictures drawn by code
    int copiesMade = 0;         // pre-scaled, turned or faded copies, and faded colours
    int fadedCopies = 0;        // faded draws whose alpha was scaled here, not by SDL's slow blend
    int keptItems = 0;          // items put back from the kept layer of the still bottom, not drawn
};

// A row of 32-bit pixels, alpha in the top byte, with that alpha scaled as SDL modulates it.
void ScaleAlpha(const std::uint32_t* from, std::uint32_t* to, int count, std::uint8_t alpha);

class Renderer final : private StillImages {
public:
    // fontFolder holds Andika-Regular.ttf and Andika-Bold.ttf, and NotoSansSC-Regular.otf and
    // NotoSansSC-Bold.otf for Chinese; where those come later (the browser), NotoSansSC-Names-*.otf
    // with just the languages' own names draws Chinese meanwhile.
    Renderer(SDL_Renderer* renderer, std::string fontFolder);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    TextureFactory Factory();
    std::shared_ptr<Texture> CreateTexture(ImageData&& image);

    void Draw(Node& root, Vec2 screenSize);
    // Draws the frame unless it is exactly the one on screen already (same pictures, places,
    // colours, texts and triangles); true when it drew. A still screen costs no drawing this way.
    bool DrawIfChanged(Node& root, Vec2 screenSize);
    // The next DrawIfChanged draws whatever it finds (the window was exposed, resized, or read).
    void Invalidate() { _shown.reset(); }
    const RenderStats& Stats() const { return _stats; }
    // Bytes the pre-scaled copies may hold; past it the least recently drawn go first, never one
    // drawn this frame or the last.
    static constexpr std::int64_t kDefaultCopyBudgetBytes = 12 << 20;
    // How far apart the angles of a swaying sprite's copies are: at most half of it off, a pixel
    // at 115 px from the picture's middle.
    static constexpr float kSwayStepDegrees = 1;
    void SetCopyBudget(std::int64_t bytes) { _budgetPixels = bytes / 4; }
    std::int64_t CopyBytes() const { return _scaledPixels * 4; }

    // The current frame's pixels to a PNG file.
    bool SaveScreenshot(const std::string& path, Vec2 screenSize);
    // Measures a text at a font size, in pixels.
    Vec2 MeasureText(const std::string& text, float fontSize, bool bold);

    // Where the frame on screen shows a text, in screen pixels, and how it was fitted; none when
    // the text is not on it.
    struct DrawnText {
        Rect rect;            // the lines' drawn boxes, together
        float pixelSize = 0;  // the size its glyphs were drawn at
        int lines = 0;
        bool cut = false;  // ends in an ellipsis
    };
    std::optional<DrawnText> Drawn(const Text& text) const;

    SDL_Renderer* Native() const { return _renderer; }

private:
    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsedFrame = 0;
        bool stopgap = false;  // drawn with the names-only Chinese font: drawn again once the whole one is here
    };
    // A picture kept pre-scaled (and pre-tinted, pre-faded, or turned) as it is drawn: in software,
    // a scaled, tinted, faded or turned draw costs a temporary surface or a slow blitter each time;
    // a plain 1:1 copy does not.
    struct ScaledEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsedFrame = 0;
        std::uint64_t drawer = 0;  // the sprite or image that drew it last; 0 for none
    };
    struct PixelEntry {
        SDL_Texture* texture = nullptr;
        std::uint64_t version = 0;
        std::weak_ptr<void> owner;
        std::uint64_t lastUsedFrame = 0;
        // Stretched over a quad (the scratch cover), with the version it was stretched from.
        SDL_Texture* stretched = nullptr;
        int stretchedW = 0, stretchedH = 0;
        std::uint64_t stretchedVersion = 0;
    };

    SDL_Texture* NativeOf(const std::shared_ptr<Texture>& texture);
    void Release(PixelEntry& entry);
    // RGBA bytes into a texture of the renderer's format.
    void Upload(SDL_Texture* texture, const std::uint8_t* rgba, int width, int height);
    TTF_Font* FontFor(float size, bool bold, bool cjk);
    // Looks for the whole Chinese font (once a frame, until it is found); call it before taking a
    // text entry, since finding the font drops the entries the stand-in drew.
    void RefreshCjkFont();
    // One line of the text in its style.
    TextEntry* TextTexture(const Text& text, const std::string& line, float pixelSize);
    struct FitEntry {
        FittedText fit;
        std::uint64_t lastUsedFrame = 0;
    };
    const FittedText& Fitted(const Text& text, Vec2 box, float scale);
    void DrawFittedText(const Text& text, const Rect& rect, Color color, float scale);
    void DrawSprite(const SpriteRenderer& sprite, const Camera& camera, Vec2 screenSize);
    void DrawImage(const Image& image, const Rect& rect, float alpha);
    void DrawText(const Text& text, const Rect& rect, float alpha, float scale);
    // cacheKey: the picture's serial and version when a pre-scaled copy may stand in; 0 when not.
    void DrawQuad(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, Color color, std::string_view cacheKey = {});
    // A smoothly scaled, blended or tinted picture stretched into a kept target, then blended 1:1;
    // false when SDL does it without a temporary surface anyway.
    bool StretchThenBlend(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color c);
    // That stretch and modulation made here into the fade scratch, from a picture it can read;
    // false when it can't (the scratch is then left alone).
    bool StretchByHand(SDL_Texture* texture, const SDL_Rect& src, int w, int h, SDL_Color c, bool blended);
    // A large translucent fill as a faded copy of its colour; false when it draws the plain way.
    bool FadedFill(const SDL_FRect& dst, SDL_Color c);
    // A 1:1 copy of src at alpha through the fast blend (see-through pictures in software); false
    // when it draws nothing. copyKey names the copy texture is, when it is one of ours.
    bool FadedCopy(SDL_Texture* texture, const std::string* copyKey, const SDL_Rect& src, const SDL_FRect& dst, Uint8 alpha);
    // The copy under copyKey as a texture that can be read; nullptr when there is none.
    SDL_Texture* Readable(const std::string& copyKey);
    void QuadGeometry(SDL_Texture* texture, const Vec2 corners[4], const Rect& uv, SDL_Color color);
    // A turned quad as a 1:1 copy of itself drawn once into a texture; false when it draws the slow way.
    bool DrawTurned(SDL_Texture* texture, std::string_view cacheKey, const Vec2 corners[4], const Rect& uv, SDL_Color color);
    // A swaying quad from copies at whole steps of kSwayStepDegrees, shared by every place it is
    // drawn at; false when it is no turned rectangle or no copy fits the budget.
    bool DrawSwaying(SDL_Texture* texture, std::string_view cacheKey, const Vec2 corners[4], const Rect& uv, SDL_Color color);
    // The copy under _copyKey, w x h, of the quad at local corners in it, made now if it fits the budget.
    SDL_Texture* TurnedCopy(SDL_Texture* texture, const Vec2 local[4], const Rect& uv, SDL_Color tint, int w, int h,
                            int steadyFrames);
    // A turned copy 1:1 at x, y, faded by alpha.
    void DrawCopy(SDL_Texture* copy, int x, int y, int w, int h, Uint8 alpha);
    void DrawGeometry(const Geometry& geometry);
    // A picture drawn by code stretched over one upright quad, from a kept stretched copy; false
    // when it draws the plain way.
    bool DrawStretched(const Geometry& geometry, SDL_Texture* texture);
    // Still geometry: what it and everything under it look like is kept from the second frame running
    // it is asked for, and put back as a plain copy while its key holds.
    void DrawStill(const Geometry& geometry);
    bool Holds(std::uint64_t stillKey) override;
    void DropStills(bool all);
    // The frame's items with the custom items' triangles collected, and its fingerprint.
    std::uint64_t Prepare(Node& root, Vec2 screenSize);
    void Paint(Vec2 screenSize);
    bool CoversScreen(const DrawItem& item);
    void SweepCaches();
    // Frees copies not drawn this frame or the last until `pixels` more fit the budget.
    void EvictUnseen(std::int64_t pixels);
    // A w x h copy with the picture's src drawn at `placed` in it (the copy may hold only part of it).
    SDL_Texture* Scaled(SDL_Texture* texture, std::string_view cacheKey, const SDL_Rect& src, const SDL_Rect& placed, int w,
                        int h, SDL_Color tint, int steadyFrames);
    // The cached copy for key, painted (into a cleared w x h target) once the key has been asked for
    // steadyFrames frames running and the budget allows; nullptr until then.
    SDL_Texture* Baked(const std::string& key, int w, int h, bool opaque, int steadyFrames,
                       const std::function<void()>& paint);
    std::string_view CacheKeyOf(const Texture& texture);
    // How many frames running the sprite or image being drawn must ask for a copy before it is made.
    int SteadyFramesOfItem() const;
    // The sprite or image about to be drawn (until the frame's next item).
    void BeginItem(const Component* item, const std::shared_ptr<Texture>& texture);

    SDL_Renderer* _renderer;
    std::string _fontFolder;
    std::unordered_map<int, TTF_Font*> _fonts;  // key: pixel size * 4 + Chinese * 2 + bold
    std::unordered_map<std::string, TextEntry> _texts;
    std::unordered_map<std::string, FitEntry> _fits;  // fitted labels by text, box and sizes
    std::vector<std::pair<const Text*, DrawnText>> _drawnTexts;  // of the frame painted last
    std::unordered_map<const Texture*, PixelEntry> _pixels;
    std::unordered_map<std::string, ScaledEntry> _scaled;  // copies made
    // A texture drawn through, as large as the largest draw lately; freed when unused a while.
    struct Scratch {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        Uint32 format = 0;
        std::uint64_t lastUsedFrame = 0;
    };
    // The scratch at least w x h in this format, or nullptr; marked used this frame.
    SDL_Texture* ScratchOf(Scratch& scratch, Uint32 format, int access, int w, int h);
    void Sweep(Scratch& scratch);
    Scratch _stretch;  // StretchThenBlend's target
    Scratch _fadeScratch;  // where a faded copy's alpha is scaled
    // Frames in a row each copy not made yet was asked for: this frame's, and the last frame's.
    std::unordered_map<std::string, int> _steady, _steadyBefore;
    // Sprites and images drawn visibly this frame and the last, with their pictures; the one being drawn.
    std::unordered_set<std::uint64_t> _shownNow, _shownBefore;
    std::unordered_set<std::uint64_t> _listed;  // the sprites and images of the frame being drawn
    const Component* _item = nullptr;
    bool _sways = false;  // the sprite being drawn sways
    std::uint64_t _itemShown = 0;
    std::int64_t _scaledPixels = 0;
    std::int64_t _budgetPixels = kDefaultCopyBudgetBytes / 4;
    std::uint64_t _lastEviction = 0;
    std::vector<std::pair<std::uint64_t, std::string>> _evictable;  // this frame's, by frame last drawn
    SDL_Rect _screen{0, 0, 0, 0};  // of the frame being drawn
    bool _software = false;
    Uint32 _format = SDL_PIXELFORMAT_ARGB8888;
    Uint32 _opaqueFormat = 0;  // the same without alpha, where the software renderer takes it
    std::vector<std::uint8_t> _converted;
    std::uint64_t _frame = 0;
    RenderStats _stats;
    // Prepared for the frame: the draw list, the camera and each custom item's triangles.
    std::vector<DrawItem> _items;
    Camera* _camera = nullptr;
    std::vector<std::vector<Geometry>> _custom;
    std::optional<std::uint64_t> _shown;  // fingerprint of what the screen shows
    // Per item, the fingerprint of it and everything under it; the layer of the still ones, with
    // what their drawing recorded.
    std::vector<std::uint64_t> _prefix;
    KeptLayer _layer;
    bool _layerWanted = false;  // a canvas of the frame asks for it
    std::vector<std::pair<const Text*, DrawnText>> _keptTexts;
    std::unordered_set<std::uint64_t> _keptShown;
    std::vector<std::string> _keptCopies;  // the copies the layer's items drew from
    bool _composing = false;
    int _keptTriangles = 0;
    bool _keptStopgap = false, _drewStopgap = false;  // a text drawn by the Chinese stand-in: held, drawn this frame
    // Still pictures, keyed by the still key mixed with the fingerprint of everything drawn under it.
    struct StillEntry {
        SDL_Texture* texture = nullptr;
        SDL_Rect at{0, 0, 0, 0};
    };
    std::unordered_map<std::uint64_t, StillEntry> _stills;
    std::vector<std::uint64_t> _stillAsked, _stillAskedBefore;  // by this frame's items and the last one's
    std::uint64_t _below = 0;  // fingerprint of what lies under the custom item being collected
    bool _ttfReady = false;
    bool _cjkFontMissing = false;
    bool _cjkWhole = false;
    std::uint64_t _cjkCheckedFrame = 0;
    std::string _textureKey, _copyKey, _textKey, _fitKey;  // reused for every draw's lookups
};

}  // namespace td
