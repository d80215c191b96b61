/*
 * Turns a world's widgets into ImGui draw lists and renders them with a small GL pipeline of its
 * own. A frame runs BeginFrame, DrawWorld, EndFrame: the first opens the ImGui frame, the second
 * adds widgets and then the interface pass to the background list, the last closes the frame and
 * sends the triangles to GL. ImGui windows made in between appear on top, as the background list
 * lies behind windows. The ImGui context belongs to the drawer and is made current by its public
 * frame methods, and the screen size given to BeginFrame serves the whole frame.
 */
#include "engine/render/ui_drawer.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/scalar.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/gui_drawer.h"
#include "engine/ui/gui_surface.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

namespace survival {

namespace {

// Glyphs are rasterised once at this height and scaled to the size a text asks for, so much larger
// texts look softer.
constexpr float kFontPixels = 32;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
// Plain shapes use this same multiply: they sample white, which leaves the vertex colour
// unchanged.
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Components are clamped to 0..1 before being packed into 8 bits, so a product of colour and tint
// above 1 cannot spill into its neighbour.
ImU32 Color(const Vec4& c) {
    return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a});
}
ImVec2 V(Vec2 v) {
    return {v.x, v.y};
}

/// Where a ray from the centre at `angle` (0 = up, clockwise) leaves the rectangle.
Vec2 RectEdge(const ScreenRect& r, float angle) {
    const Vec2 c = r.center();
    // Screen y grows downward, so angle 0 gives (0, -1), which is up, and a quarter turn gives (1,
    // 0), which is right.
    const Vec2 d{std::sin(angle), -std::cos(angle)};
    const Vec2 half = r.size() * 0.5f;
    // These are the distances along the ray to the side edges and to the top or bottom edge; the
    // nearer one is where it leaves. In a 100 by 40 rectangle at 45 degrees, tx is about 70.7 and
    // ty about 28.3, so the ray exits through the top, 20 right of the centre. A direction almost
    // parallel to an edge gets a huge distance instead of a division by zero.
    const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
}

/// The part of the rectangle swept clockwise (or not) from the top by `fill` of a turn.
void RadialFill(ImDrawList& list, const ScreenRect& r, float fill, bool clockwise, ImU32 color,
                ImTextureID texture) {
    fill = math::Clamp01(fill);
    if (fill <= 0) return;
    constexpr int kSteps = 64;
    // A full turn is 64 wedges and a partial one gets its share: a fill of 0.25 makes 16, and the
    // smallest fill still makes one.
    const int steps = std::max(1, int(std::ceil(kSteps * fill)));
    const Vec2 c = r.center();
    const Vec2 size = r.size();
    // Coordinates are relative to the full rectangle, so a partial fill uncovers the image in
    // place instead of squeezing it. A side of zero length yields 0 rather than a division by
    // zero.
    auto uv = [&](Vec2 p) {
        return ImVec2{size.x > 0 ? (p.x - r.min.x) / size.x : 0,
                      size.y > 0 ? (p.y - r.min.y) / size.y : 0};
    };
    // The texture has to be pushed before PrimReserve, which adds the index count to the current
    // draw command; the other way round the triangles would go to the previous texture.
    list.PushTextureID(texture);
    list.PrimReserve(steps * 3, steps * 3);
    for (int i = 0; i < steps; ++i) {
        const float a0 = 2 * math::kPi * fill * float(i) / float(steps);
        const float a1 = 2 * math::kPi * fill * float(i + 1) / float(steps);
        // A negative angle mirrors the sweep. It also reverses the triangles' winding, which is
        // why RenderDrawData needs face culling off.
        const float s = clockwise ? 1.0f : -1.0f;
        const Vec2 p0 = RectEdge(r, s * a0), p1 = RectEdge(r, s * a1);
        // Read before the writes below, because PrimWriteVtx advances this counter.
        const ImDrawIdx base = ImDrawIdx(list._VtxCurrentIdx);
        list.PrimWriteVtx(V(c), uv(c), color);
        list.PrimWriteVtx(V(p0), uv(p0), color);
        list.PrimWriteVtx(V(p1), uv(p1), color);
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(ImDrawIdx(base + 1));
        list.PrimWriteIdx(ImDrawIdx(base + 2));
    }
    list.PopTextureID();
}

// Carries a GL texture name in ImGui's opaque id; RenderDrawData converts it back the same way.
ImTextureID Tex(unsigned texture) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
}

}  // namespace

UiDrawer::UiDrawer(TextureCache& textures, const std::filesystem::path& fontFolder)
    : textures_(textures) {
    IMGUI_CHECKVERSION();
    // Remembered so that a context the caller was using is current again at the end. CreateContext
    // leaves such a context in place, hence the explicit switch to the new one.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The order must match the index that Font computes: regular, bold, italic, both.
    const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                            "DejaVuSans-BoldOblique.ttf"};
    // Pairs of first and last code point, both included, closed by 0. The array is static because
    // ImGui keeps the pointer until the atlas is built.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x2000, 0x206F, 0x2190, 0x21FF, 0};
    for (int i = 0; i < 4; ++i) {
        const auto path = fontFolder / files[i];
        // Checked first because ImGui asserts when asked to load a font file that is not there.
        if (std::filesystem::exists(path))
            fonts_[i] =
                io.Fonts->AddFontFromFileTTF(path.string().c_str(), kFontPixels, nullptr, ranges);
        if (!fonts_[i]) {
            if (i == 0)
                log::Warning("font " + path.string() + " not found; using the built-in font");
            // Slot 0 is settled in the first round, so a missing bold or italic face can borrow
            // it.
            fonts_[i] = i == 0 ? io.Fonts->AddFontDefault() : fonts_[0];
        }
    }
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // This builds the atlas, so the fonts must all be added by now. The pixels stay the atlas's
    // property and are not freed here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    fontTexture_ = textures_.Add("<font atlas>", pixels, width, height);
    // Add sets up mipmaps, and in the smaller levels glyphs packed side by side would blend into
    // one another. Plain linear filtering avoids that for text drawn below the atlas size.
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    io.Fonts->SetTexID(Tex(fontTexture_));
    const unsigned char whitePixel[4] = {255, 255, 255, 255};
    white_ = textures_.Add("<white>", whitePixel, 1, 1);

    auto compile = [](GLenum type, const char* source) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and lives on until the program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    projection_ = glGetUniformLocation(program_, "uProjection");
    sampler_ = glGetUniformLocation(program_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    // The vertex array records the index buffer binding and the attribute layout, so it has to be
    // bound first. The attribute pointers take their source from the array buffer bound at the
    // time of the call.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the four colour bytes from 0..255 to the 0..1 the shader expects.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    if (previous) ImGui::SetCurrentContext(previous);
}

// Needs the GL context current. The font and white textures are left alone because the texture
// cache owns them.
UiDrawer::~UiDrawer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    ImGui::DestroyContext(context_);
}

// Bold adds 1 and italic adds 2, so a bold italic text takes slot 3.
ImFont* UiDrawer::Font(bool bold, bool italic) const {
    return fonts_[(bold ? 1 : 0) + (italic ? 2 : 0)];
}

// NewFrame reads these values, so call this before BeginFrame for the pointer to count in the same
// frame.
void UiDrawer::SetPointer(Vec2 position, bool left, bool right, bool middle, float wheel) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = {position.x, position.y};
    io.MouseDown[0] = left;
    io.MouseDown[1] = right;
    io.MouseDown[2] = middle;
    io.MouseWheel = wheel;
}

void UiDrawer::BeginFrame(Vec2 screenSize, float dt) {
    ImGui::SetCurrentContext(context_);
    screen_ = screenSize;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {screenSize.x, screenSize.y};
    // ImGui expects a positive time step, so a paused or first frame with 0 is passed as a
    // sixtieth of a second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

// Must run between BeginFrame and EndFrame. One object may carry several widgets; they are added
// as image, input field, slider, toggle, dropdown and text, so a label lies over its own
// background.
void UiDrawer::DrawWorld(World& world, double time) {
    ImGui::SetCurrentContext(context_);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    auto text = [&](const std::string& s, const ScreenRect& r, float size, const Vec4& color,
                    bool bold, bool italic, TextAlign align, TextVerticalAlign vertical,
                    bool wrap) {
        if (s.empty()) return;
        ImFont* font = Font(bold, italic);
        // ImGui takes a width of 0 as no wrapping, so a rectangle without width is raised to 1
        // pixel to keep wrapping on.
        const float wrapWidth = wrap ? std::max(1.0f, r.width()) : 0.0f;
        const ImVec2 extent = font->CalcTextSizeA(size, 1e30f, wrapWidth, s.c_str());
        Vec2 at = r.min;
        // Left and top need no branch, being the starting point. A text 40 wide in a rectangle
        // from 100 to 200 starts at 130 when centred and at 160 when right-aligned.
        if (align == TextAlign::Center) at.x = r.center().x - extent.x * 0.5f;
        if (align == TextAlign::Right) at.x = r.max.x - extent.x;
        if (vertical == TextVerticalAlign::Middle) at.y = r.center().y - extent.y * 0.5f;
        if (vertical == TextVerticalAlign::Bottom) at.y = r.max.y - extent.y;
        list.AddText(font, size, V(at), Color(color), s.c_str(), nullptr, wrapWidth);
    };
    // Markup: the runs are cut into words (with their trailing spaces) that flow over lines.
    auto richText = [&](const Text& label, const ScreenRect& r) {
        // Here x counts from the start of the line, not the screen: alignment needs the finished
        // line width, so pieces are first laid out and only then drawn.
        struct Piece {
            std::string text;
            ImFont* font;
            ImU32 color;
            float x, width;
            int line;
        };
        std::vector<Piece> pieces;
        std::vector<float> lineWidths{0};
        for (const TextRun& run : ParseRichText(label.text, label.bold, label.italic)) {
            ImFont* font = Font(run.bold, run.italic);
            // A run's own colour replaces the label's, but its alpha is still multiplied by the
            // label's, so fading a label fades its coloured words too.
            const ImU32 color =
                Color(run.color ? *run.color * Vec4{1, 1, 1, label.color.a} : label.color);
            for (std::size_t i = 0; i < run.text.size();) {
                std::size_t end = run.text.find(' ', i);
                // The end moves past the spaces to the next word: "ab  cd" gives "ab  " and "cd".
                // When only spaces follow, the search finds nothing and the end of the run is
                // used.
                end = end == std::string::npos ? run.text.size()
                                               : run.text.find_first_not_of(' ', end);
                if (end == std::string::npos) end = run.text.size();
                std::string word = run.text.substr(i, end - i);
                i = end;
                const float width = font->CalcTextSizeA(label.fontSize, 1e30f, 0, word.c_str()).x;
                // With a width of 100 and 70 used, a word of 40 starts a new line while one of 30
                // still fits. A line must hold something before it breaks, so a word wider than
                // the rectangle does not leave an empty line above it.
                if (label.wrap && lineWidths.back() > 0 && lineWidths.back() + width > r.width())
                    lineWidths.push_back(0);
                pieces.push_back({std::move(word), font, color, lineWidths.back(), width,
                                  int(lineWidths.size()) - 1});
                lineWidths.back() += width;
            }
        }
        // One line is as high as the font size, and the pieces below are spaced by the same step;
        // the two must change together.
        const float height = label.fontSize * float(lineWidths.size());
        float top = r.min.y;
        if (label.verticalAlignment == TextVerticalAlign::Middle)
            top = r.center().y - height * 0.5f;
        if (label.verticalAlignment == TextVerticalAlign::Bottom) top = r.max.y - height;
        for (const Piece& piece : pieces) {
            const float lineWidth = lineWidths[std::size_t(piece.line)];
            float left = r.min.x;
            if (label.alignment == TextAlign::Center) left = r.center().x - lineWidth * 0.5f;
            if (label.alignment == TextAlign::Right) left = r.max.x - lineWidth;
            list.AddText(piece.font, label.fontSize,
                         {left + piece.x, top + label.fontSize * float(piece.line)}, piece.color,
                         piece.text.c_str());
        }
    };

    UiLayout::VisitInDrawOrder(world, [&](GameObject& object) {
        const UiRect* rect = object.GetComponent<UiRect>();
        if (!rect) return;
        const ScreenRect& r = rect->rect();
        const ScreenRect& clip = rect->clipRect();
        // Leaves before the push below, since a return after it would skip the matching pop.
        if (clip.width() <= 0 || clip.height() <= 0) return;
        // The false makes this rectangle replace the current clip instead of being intersected
        // with it.
        list.PushClipRect(V(clip.min), V(clip.max), false);
        const Selectable* selectable = object.GetComponent<Selectable>();
        // White is neutral in the multiplications below, so objects without a Selectable keep
        // their colours.
        const Vec4 tint = selectable ? selectable->TintColor() : Vec4{1, 1, 1, 1};

        if (const Image* image = object.GetComponent<Image>(); image && image->enabled()) {
            const Vec4 c = image->color * tint;
            // The cache remembers a failed sprite as 0, so it is drawn as a flat colour without a
            // new warning in each frame.
            const unsigned texture = image->sprite.empty() ? 0 : textures_.Get(image->sprite);
            // The radial wedges spread their coordinates over a whole texture, so an image without
            // a sprite needs the white one here and not the font atlas.
            if (image->fillMethod == ImageFill::Radial360)
                RadialFill(list, r, image->fillAmount, image->fillClockwise, Color(c),
                           Tex(texture ? texture : white_));
            else if (texture)
                list.AddImage(Tex(texture), V(r.min), V(r.max), {0, 0}, {1, 1}, Color(c));
            else
                list.AddRectFilled(V(r.min), V(r.max), Color(c));
        }
        if (const auto* field = object.GetComponent<InputField>(); field && field->enabled()) {
            list.AddRectFilled(V(r.min), V(r.max), Color(field->backgroundColor * tint));
            const ScreenRect inner{r.min + Vec2{6, 0}, r.max - Vec2{6, 0}};
            const std::string shown = field->displayText();
            // The true intersects with the object's clip, so long text stays within the padding
            // and within any mask around the field.
            list.PushClipRect(V(inner.min), V(inner.max), true);
            // A focused empty field shows just its caret; the placeholder returns, in
            // half-transparent italics, when focus is lost.
            if (shown.empty() && !field->isFocused())
                text(field->placeholder, inner, field->fontSize,
                     field->textColor * Vec4{1, 1, 1, 0.5f}, false, true, TextAlign::Left,
                     TextVerticalAlign::Middle, false);
            else
                text(shown, inner, field->fontSize, field->textColor, false, false, TextAlign::Left,
                     TextVerticalAlign::Middle, false);
            // Caret and selection sit after the shown characters before them.
            auto xAt = [&](int characters) {
                // Measures with the same face and size as the text drawn above; a different one
                // would let the caret drift away from the glyphs.
                const std::string before = field->displayText(characters);
                return inner.min.x + Font(false, false)
                                         ->CalcTextSizeA(field->fontSize, 1e30f, 0, before.c_str())
                                         .x;
            };
            const float top = r.center().y - field->fontSize * 0.6f;
            const float bottom = r.center().y + field->fontSize * 0.6f;
            // Drawn after the text, so it has to be translucent for the selected characters to
            // stay readable.
            if (field->isFocused() && field->hasSelection())
                list.AddRectFilled({xAt(field->selectionStart()), top},
                                   {xAt(field->selectionEnd()), bottom},
                                   Color(Vec4{0.25f, 0.5f, 1, 0.35f}));
            // The caret blinks once a second: it shows at a time of 3.2 and is hidden at 3.7.
            if (field->isFocused() && std::fmod(time, 1.0) < 0.5) {
                const float x = xAt(field->caretPosition());
                list.AddLine({x, top}, {x, bottom}, Color(field->textColor), 1.5f);
            }
            list.PopClipRect();
        }
        if (const auto* slider = object.GetComponent<Slider>(); slider && slider->enabled()) {
            // The track takes 30 percent of the height and the knob's radius 45 percent, with
            // minimums for flat sliders. A height of 20 gives a track of 6 and a radius of 9.
            const float cy = r.center().y, h = std::max(4.0f, r.height() * 0.3f);
            const float x = r.min.x + r.width() * slider->normalizedValue();
            list.AddRectFilled({r.min.x, cy - h / 2}, {r.max.x, cy + h / 2},
                               Color(slider->backgroundColor * tint), h / 2);
            list.AddRectFilled({r.min.x, cy - h / 2}, {x, cy + h / 2},
                               Color(slider->fillColor * tint), h / 2);
            list.AddCircleFilled({x, cy}, std::max(6.0f, r.height() * 0.45f),
                                 Color(Vec4{1, 1, 1, 1} * tint));
        }
        if (const auto* toggle = object.GetComponent<Toggle>(); toggle && toggle->enabled()) {
            // The box is the largest square that fits, placed at the left edge and centred
            // vertically. With a side of 20 the mark covers 4.4 to 15.6 in both directions.
            const float s = std::min(r.width(), r.height());
            const Vec2 box = {r.min.x, r.center().y - s / 2};
            list.AddRectFilled(V(box), V(box + Vec2{s, s}), Color(Vec4{1, 1, 1, 1} * tint), 3);
            list.AddRect(V(box), V(box + Vec2{s, s}), Color(Vec4{0.2f, 0.2f, 0.2f, 1}), 3);
            if (toggle->isOn)
                list.AddRectFilled(V(box + Vec2{s * 0.22f, s * 0.22f}),
                                   V(box + Vec2{s * 0.78f, s * 0.78f}),
                                   Color(Vec4{0.15f, 0.45f, 0.9f, 1} * tint), 2);
        }
        if (const auto* dropdown = object.GetComponent<Dropdown>();
            dropdown && dropdown->enabled()) {
            list.AddRectFilled(V(r.min), V(r.max), Color(dropdown->backgroundColor * tint));
            // The wider inset on the right keeps the caption off the arrow, which spans 16 to 6
            // pixels before that edge.
            const ScreenRect inner{r.min + Vec2{6, 0}, r.max - Vec2{24, 0}};
            text(dropdown->captionText(), inner, dropdown->fontSize, dropdown->textColor, false,
                 false, TextAlign::Left, TextVerticalAlign::Middle, false);
            const Vec2 a{r.max.x - 16, r.center().y - 3};
            list.AddTriangleFilled(V(a), V(a + Vec2{10, 0}), V(a + Vec2{5, 6}),
                                   Color(dropdown->textColor));
        }
        // Marked-up text mixes faces and colours, which one AddText call cannot do, so it goes
        // through richText; plain text leaves the wrapping to ImGui.
        if (const Text* label = object.GetComponent<Text>();
            label && label->enabled() && label->HasMarkup())
            richText(*label, r);
        else if (label && label->enabled())
            text(label->shownText(), r, label->fontSize, label->color, label->bold, label->italic,
                 label->alignment, label->verticalAlignment, label->wrap);
        list.PopClipRect();
    });
    // Added last so that the interface pass covers the widgets.
    DrawInterface(world);
}

// Lets the interface pass record its boxes and texts on a temporary surface, then copies them in
// order to the same background list that holds the widgets.
void UiDrawer::DrawInterface(World& world) {
    GuiSurface gui(screen_);
    DrawInterfacePass(world, gui);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (const GuiCommand& command : gui.commands()) {
        const ScreenRect& r = command.rect;
        // The negated comparisons also skip NaN sizes and alphas, since comparing with NaN is
        // false.
        if (!(r.width() > 0) || !(r.height() > 0) || !(command.color.a > 0)) continue;
        if (command.kind == GuiCommand::Kind::Box) {
            list.AddRectFilled(V(r.min), V(r.max), Color(command.color));
        } else if (!command.text.empty() && command.fontSize > 0) {
            // Text starts at the top left without wrapping and is cut off at its rectangle.
            list.PushClipRect(V(r.min), V(r.max), true);
            list.AddText(Font(false, false), command.fontSize, V(r.min), Color(command.color),
                         command.text.c_str());
            list.PopClipRect();
        }
    }
}

void UiDrawer::EndFrame() {
    ImGui::SetCurrentContext(context_);
    // Render closes the ImGui frame and fills the draw data that RenderDrawData reads, so it must
    // come first.
    ImGui::Render();
    // Stored so that overlayHot can answer later whichever ImGui context is current.
    overlayHot_ = ImGui::GetIO().WantCaptureMouse || ImGui::IsAnyItemActive();
    RenderDrawData();
}

// Sets the GL state it needs without saving the former one: afterwards blending and scissoring are
// off and depth testing is on. With nothing to draw it returns before touching GL.
void UiDrawer::RenderDrawData() {
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->CmdListsCount == 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour blends by source alpha while alpha builds up as coverage: 0.5 over 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(screen_.x), GLsizei(screen_.y));
    const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
    // An orthographic matrix in column-major order that also turns y over. On an 800 by 600
    // display, x from 0 to 800 maps to -1 to 1, and y from 0 to 600 maps to 1 to -1.
    const float projection[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b),       0,
                                  0,           0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t),
                                  0,           1};
    glUseProgram(program_);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    glUniform1i(sampler_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array, so the upload below needs it bound
    // explicitly.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* cmds = data->CmdLists[n];
        // Respecifying the whole store for each list lets the driver hand out new memory while
        // earlier draws still read the old.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(cmds->VtxBuffer.Size * int(sizeof(ImDrawVert))),
                     cmds->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(cmds->IdxBuffer.Size * int(sizeof(ImDrawIdx))),
                     cmds->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : cmds->CmdBuffer) {
            // Callback entries are skipped, not called.
            if (cmd.UserCallback) continue;
            const ImVec4 c = cmd.ClipRect;
            // An empty clip shows nothing, and a negative size would be a GL error in glScissor.
            if (c.z <= c.x || c.w <= c.y) continue;
            // ImGui measures clips from the top, GL from the bottom: on a screen 600 high, a clip
            // from 100 to 150 becomes y 450 with height 50.
            glScissor(GLint(c.x - l), GLint(screen_.y - (c.w - t)), GLsizei(c.z - c.x),
                      GLsizei(c.w - c.y));
            const auto texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID()));
            glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
            // The index offset is passed in bytes, so offset 6 with 2-byte indices becomes 12, and
            // the base vertex is added to each index.
            glDrawElementsBaseVertex(
                GL_TRIANGLES, GLsizei(cmd.ElemCount),
                sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                reinterpret_cast<void*>(intptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))),
                GLint(cmd.VtxOffset));
        }
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace survival
