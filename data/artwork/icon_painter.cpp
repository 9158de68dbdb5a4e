// Form rules of the artwork kinds, applied while the shapes are drawn.
#include "icon_painter.h"

namespace artwork {
namespace {

// Groups light up when highlighted: every colour a little lighter, and a warm
// glow behind the picture.
constexpr float kHighlightLift = 0.15f;
constexpr float kGlowStrength = 0.9f;
const Paint kGlowColour{1.0f, 0.8f, 0.2f, 1.0f, false};

// Switches that are off keep their shapes but lose their colour, so that "on" reads at a
// glance in the settings group.
Paint Muted(const Paint& p) {
    const float luma = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
    const float grey = 0.45f + 0.45f * luma;
    return {grey, grey, grey, p.a, p.clear};
}

Paint Lifted(const Paint& p) {
    auto lift = [](float c) { return c + (1 - c) * kHighlightLift; };
    return {lift(p.r), lift(p.g), lift(p.b), p.a, p.clear};
}

}  // namespace

Canvas PaintForm(const IconDescription& icon, int form, int sizePx) {
    Canvas canvas(sizePx);
    const float scale = sizePx / icon.box;
    for (const Shape& shape : icon.shapes) {
        if (shape.form == FormFilter::OnlyOn && form != 1) continue;
        if (shape.form == FormFilter::OnlyOff && form != 0) continue;
        Paint paint = shape.paint[form];
        if (icon.kind == IconKind::Switch && form == 0) paint = Muted(paint);
        if (icon.kind == IconKind::Group && form == 1) paint = Lifted(paint);
        canvas.Draw(shape, paint, scale);
    }
    if (icon.kind == IconKind::Group && form == 1)
        canvas.GlowBehind({icon.box / 2, icon.box / 2}, icon.box / 2, kGlowColour, scale,
                          kGlowStrength);
    return canvas;
}

}  // namespace artwork
