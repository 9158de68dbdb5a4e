// Layout and drawing of the Today item.
#include "item_drawing.h"

#include "drawing.h"

#include <ce/gdi.h>
#include <ce/today.h>
#include <ce/window.h>

namespace {

// Places the item's buttons and paints them from the state in g_Today. Layout must have filled the
// rectangles before Redraw can show anything in them. Redraw builds the picture in memory, from
// the background up through the focus highlight and the icon to either the device row or the
// services of the open group, and then copies it to the window. The button numbers used here must
// agree with CountButtons and RunButtonAction, which count and act on the same row.
constexpr int kLabelChars = 9;
constexpr WCHAR kLabelFace[] = u"tahoma";
constexpr int kLabelWeight = 100;
constexpr UINT kLabelFormat = DT_CENTER | DT_BOTTOM;
static_assert(kLabelFormat == 9);

// A picture of a slot selected into a DC of its own while it draws.
class PictureDC {
  public:
    PictureDC(HDC compatible, HBITMAP picture)
        : dc_(picture != nullptr ? CreateCompatibleDC(compatible) : nullptr) {
        if (dc_ != nullptr) previous_ = SelectObject(dc_, picture);
    }
    ~PictureDC() {
        if (dc_ == nullptr) return;
        // The bitmap belongs to g_Today and outlives this object, so it is taken out of the DC
        // before the DC goes; a bitmap can be selected into only one DC at a time.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    PictureDC(const PictureDC&) = delete;
    PictureDC& operator=(const PictureDC&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Button 0: the icon through its mask, which lies directly below the picture.
void DrawIcon(HDC dc) {
    PictureDC picture(dc, g_Today.pictures.slot[PICTURE_ICON]);
    if (picture.get() == nullptr) return;
    const TodayButton& button = g_Today.buttons[0];
    const int side = 20;
    // With both scale factors at 2 the icon fills rows 0 to 39 of the picture and its mask starts
    // at row 40.
    MaskedBlit(dc, button.left, button.top, Width(button), Height(button), picture.get(),
               picture.get(), 0, 0, 0, side * g_Today.SFy, side * g_Today.SFx, side * g_Today.SFy);
}

// A 48-pixel strip picture into button b: pair 0 (frames 0 and 1) or, highlighted, pair 1
// (frames 2 and 3).
void DrawStripButton(HDC dc, int b, int slot, bool highlighted) {
    // A group or service of another kind has slot -1: it gets no picture, but the caller still
    // draws its label.
    if (slot < 0) return;
    PictureDC picture(dc, g_Today.pictures.slot[slot]);
    if (picture.get() == nullptr) return;
    const int frameWidth = TODAY_ITEM_HEIGHT * g_Today.SFx;
    const int frameHeight = TODAY_ITEM_HEIGHT * g_Today.SFy;
    // Each pair is a picture frame followed by its mask frame. With SFx 2 a frame is 96 wide, so a
    // highlighted button takes its picture from x = 192 and its mask from x = 288.
    const int pictureFrame = highlighted ? 2 : 0;
    const TodayButton& button = g_Today.buttons[b];
    MaskedBlit(dc, button.left, button.top, Width(button), Height(button), picture.get(),
               picture.get(), pictureFrame * frameWidth, 0, (pictureFrame + 1) * frameWidth, 0,
               frameWidth, frameHeight);
}

void DrawButtonLabel(HDC dc, int b, const WCHAR (&title)[SHELL_TITLE_CHARS]) {
    std::u16string label = ButtonLabel(title);
    RECT rect = g_Today.buttons[b];
    DrawLabel(kLabelFace, 10 * g_Today.SFy, kLabelWeight, dc, label.c_str(), &rect, kLabelFormat,
              g_Today.textColor);
}

// Pressed, or focused while the Today screen has the item selected.
bool Highlighted(int b) {
    return g_Today.pressed[b] != 0 || (g_Today.hasSelection && g_Today.focus == b);
}

int DevicePicture(const ShellGroup& group) {
    switch (group.kind) {
        case GROUP_STEREO:
            return group.inRange == 1 ? PICTURE_STEREO : PICTURE_STEREO_AWAY;
        case GROUP_HANDSFREE:
            return group.inRange == 1 ? PICTURE_HANDSFREE : PICTURE_HANDSFREE_AWAY;
        default:
            return -1;
    }
}

int ServicePicture(const ShellItem& item) {
    switch (item.commandId) {
        case ID_SUBITEM_TOGGLE_A2DP:
            return PICTURE_STEREO;
        case ID_SUBITEM_TOGGLE_MONO:
            return PICTURE_HANDSFREE;
        default:
            return -1;
    }
}

void DrawTopLevel(HDC dc) {
    DrawStripButton(dc, 1, PICTURE_MAIN, Highlighted(1));
    const ShellDocument& document = g_Today.document;
    const int groups =
        document.groupCount < SHELL_MAX_GROUPS ? document.groupCount : SHELL_MAX_GROUPS;
    // The first three groups get no button here. Group g goes to button g - 1, the reverse of the
    // b + 1 that RunButtonAction passes to OpenGroup: with 5 groups, groups 3 and 4 fill buttons 2
    // and 3. With 3 or fewer the loop does not run.
    for (int i = 0; i < groups - 3; ++i) {
        const int g = 3 + i;
        const int b = i + 2;
        if (b >= TODAY_BUTTONS || document.groups[g].kind == GROUP_NO_DEVICE) break;
        DrawStripButton(dc, b, DevicePicture(document.groups[g]), Highlighted(b));
        DrawButtonLabel(dc, b, document.groups[g].title);
    }
}

// Pressing and focus do not change a service button's picture: it shows the service's state.
void DrawOpenGroup(HDC dc, const ShellGroup& group) {
    DrawStripButton(dc, 1, PICTURE_BACK, Highlighted(1));
    const int items = group.itemCount < SHELL_MAX_ITEMS ? group.itemCount : SHELL_MAX_ITEMS;
    // Item k sits on button k + 2, after the icon and the back button; RunButtonAction subtracts
    // the same 2.
    for (int k = 0; k < items && k + 2 < TODAY_BUTTONS; ++k) {
        const ShellItem& item = group.items[k];
        DrawStripButton(dc, k + 2, ServicePicture(item), item.serviceState == SERVICE_ACTIVE);
        DrawButtonLabel(dc, k + 2, item.title);
    }
}

}  // namespace

void Layout() {
    const int x = g_Today.SFx;
    const int y = g_Today.SFy;
    g_Today.buttons[0] = {x, y, 21 * x, 21 * y};
    g_Today.buttons[1] = {28 * x, 0, 76 * x, TODAY_ITEM_HEIGHT * y};
    for (int k = 2; k < TODAY_BUTTONS; ++k) {
        // At scale 1 button 2 spans x = 76 to 124 and button 9 spans 412 to 460; neighbours share
        // an edge.
        g_Today.buttons[k] = {(28 + 48 * (k - 1)) * x, 0, (76 + 48 * (k - 1)) * x,
                              TODAY_ITEM_HEIGHT * y};
    }
}

std::u16string ButtonLabel(const WCHAR (&title)[SHELL_TITLE_CHARS]) {
    size_t length = 0;
    while (length < SHELL_TITLE_CHARS && title[length] != 0) ++length;
    // A title of exactly 9 characters is not shortened but still gets the dots: "Earphones"
    // becomes "Earphones...".
    if (length < kLabelChars) return std::u16string(title, length);
    return std::u16string(title, kLabelChars) + u"...";
}

void Redraw(HDC dc) {
    RECT client = {};
    GetClientRect(g_Today.hwnd, &client);
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap is made from dc, not from memory: a new memory DC holds a monochrome bitmap, and
    // one made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memory, bitmap);

    // The Today screen paints its background under the item first.
    TODAYDRAWWATERMARKINFO watermark = {memory, client, g_Today.hwnd};
    SendMessageW(g_Today.parent, TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));

    // The highlight is filled before the pictures and labels so that they lie on top of it.
    if (g_Today.hasSelection && g_Today.focus >= 0 && g_Today.focus < TODAY_BUTTONS) {
        HBRUSH highlight = CreateSolidBrush(g_Today.highlightColor);
        FillRect(memory, &g_Today.buttons[g_Today.focus], highlight);
        DeleteObject(highlight);
    }
    DrawIcon(memory);
    if (g_Today.openGroup < 0 || g_Today.openGroup >= SHELL_MAX_GROUPS) {
        DrawTopLevel(memory);
    } else {
        DrawOpenGroup(memory, g_Today.document.groups[g_Today.openGroup]);
    }

    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
}
