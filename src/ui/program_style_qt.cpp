/*
 * Draws push buttons and hints in the program's own look on top of the desktop style, and hands
 * every other element to QProxyStyle. A push button's bevel or panel goes to drawButtonPanel and
 * its label to drawButtonLabel. drawButtonLabel places the picture and caption inside the contents
 * rectangle that subElementRect gives. sizeFromContents adds back the same edge and padding that
 * subElementRect takes off, so a button sized to its caption fits it exactly.
 */
#include "ui/program_style_qt.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>

namespace velmora {
namespace {

const QColor kTextColour(0x20, 0x20, 0x20);
const QColor kDisabledTextColour(0x9a, 0x9a, 0x9a);
const QColor kEdge(0xa9, 0xa7, 0x9a);
const QColor kHoverEdge(0x6f, 0x94, 0xb8);
const QColor kFocusEdge(0x3d, 0x7c, 0xc9);
const QColor kGradientTop(0xff, 0xff, 0xff);
const QColor kGradientBottom(0xe6, 0xe4, 0xd6);
const QColor kHoverGradientBottom(0xd8, 0xe6, 0xf3);
const QColor kPressed(0xc9, 0xd9, 0xea);
const QColor kHintBackground(0xff, 0xff, 0xe1);
const QColor kHintEdge(0x80, 0x80, 0x80);

// Edge and padding widths in pixels; subElementRect and sizeFromContents both build on them, so a
// change moves caption placement and button size together.
constexpr int kEdgeWidth = 1;
constexpr int kFocusEdgeWidth = 2;
constexpr int kCornerRadius = 3;
constexpr int kPaddingX = 6;
constexpr int kLeftAlignedPadding = 8;
constexpr int kPaddingY = 2;
constexpr int kIconSpacing = 4;

// Only push buttons take the program's look: other controls drawn with a button's
// options (the desktop style's combo boxes) keep the desktop's.
bool isPushButton(const QStyleOption* option, const QWidget* widget) {
    // The option must carry button fields for the casts made later, and the widget must really be
    // a QPushButton.
    return qstyleoption_cast<const QStyleOptionButton*>(option) != nullptr &&
           qobject_cast<const QPushButton*>(widget) != nullptr;
}

}  // namespace

bool isLeftAlignedButton(const QWidget* widget) {
    // A null widget, or an "align" property that is absent or holds anything but "left", means the
    // contents are centred.
    return widget && widget->property("align").toString() == QLatin1String("left");
}

ProgramStyle::ProgramStyle() : QProxyStyle() {}

// Hints take their colours from the palette's tool-tip roles, so these match the panel drawn for
// PE_PanelTipLabel.
void ProgramStyle::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    palette.setColor(QPalette::ToolTipBase, kHintBackground);
    palette.setColor(QPalette::ToolTipText, kTextColour);
}

void ProgramStyle::drawButtonPanel(const QStyleOption* option, QPainter* painter) const {
    const bool hovered = option->state & State_MouseOver && option->state & State_Enabled;
    // State_On counts as pressed, so a checked button keeps the flat pressed fill.
    const bool pressed = option->state & (State_Sunken | State_On);
    const bool focused = option->state & State_HasFocus;
    // The pen is centred on the outline, so the outline is inset by half the edge width to keep
    // the stroke inside the rectangle: a 2 px focus edge gives a 1 px inset, a plain edge 0.5 px.
    const int edge = focused ? kFocusEdgeWidth : kEdgeWidth;
    // The edge lies inside the button's rectangle, as a style sheet's border does.
    const QRectF outline = QRectF(option->rect).adjusted(edge / 2.0, edge / 2.0, -edge / 2.0, -edge / 2.0);
    // A pressed button gets one flat colour; any other gets a top-to-bottom gradient whose lower
    // colour turns bluish under the mouse.
    QBrush fill(kPressed);
    if (!pressed) {
        QLinearGradient gradient(outline.topLeft(), outline.bottomLeft());
        gradient.setColorAt(0, kGradientTop);
        gradient.setColorAt(1, hovered ? kHoverGradientBottom : kGradientBottom);
        fill = QBrush(gradient);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(focused ? kFocusEdge : hovered ? kHoverEdge : kEdge, edge));
    painter->setBrush(fill);
    painter->drawRoundedRect(outline, kCornerRadius, kCornerRadius);
    painter->restore();
}

void ProgramStyle::drawButtonLabel(const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    const QRect area = subElementRect(SE_PushButtonContents, option, widget);
    const bool enabled = option->state & State_Enabled;
    const bool leftAligned = isLeftAlignedButton(widget);

    // Ampersands are always read as mnemonics; when the style says not to underline shortcuts, the
    // underline is hidden rather than the ampersand shown.
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget))
        flags |= Qt::TextHideMnemonic;
    const int textWidth = button->fontMetrics.horizontalAdvance(button->text);
    const bool hasIcon = !button->icon.isNull();
    const int iconWidth = hasIcon ? button->iconSize.width() + kIconSpacing : 0;
    // Centring moves the whole picture-and-caption block. In a 96 px area with a 16 px picture
    // (plus 4 px spacing) and a 50 px caption, left moves by (96 - 20 - 50) / 2 = 13. std::max
    // keeps a block wider than the area starting at the left.
    int left = area.left();
    if (!leftAligned)
        left += std::max(0, (area.width() - iconWidth - textWidth) / 2);

    if (hasIcon) {
        const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = option->state & State_On ? QIcon::On : QIcon::Off;
        const QRect iconArea(QPoint(left, area.top() + (area.height() - button->iconSize.height()) / 2),
                             button->iconSize);
        button->icon.paint(painter, iconArea, Qt::AlignCenter, mode, state);
    }
    QPalette palette = button->palette;
    palette.setColor(QPalette::ButtonText, enabled ? kTextColour : kDisabledTextColour);
    // The text area runs from after the picture to the contents' right edge inclusive, hence +1.
    // The text is drawn left-aligned because the centring is already in left.
    const QRect textArea(left + iconWidth, area.top(), area.right() - left - iconWidth + 1, area.height());
    proxy()->drawItemText(painter, textArea, flags | Qt::AlignLeft, palette, true, button->text,
                          QPalette::ButtonText);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    switch (element) {
        case PE_PanelButtonCommand:
            if (isPushButton(option, widget)) {
                drawButtonPanel(option, painter);
                return;
            }
            break;
        case PE_FrameFocusRect:
            // A button shows the keyboard's focus by its edge.
            if (qobject_cast<const QPushButton*>(widget))
                return;
            break;
        // A 1 px grey frame over the pale fill, inset by half a pixel so the stroke lands on the
        // border pixels.
        case PE_PanelTipLabel:
            painter->save();
            painter->setPen(QPen(kHintEdge, 1));
            painter->setBrush(kHintBackground);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // Buttons with a menu are drawn wholly by the desktop style.
    if (isPushButton(option, widget) &&
        !(static_cast<const QStyleOptionButton*>(option)->features & QStyleOptionButton::HasMenu)) {
        if (element == CE_PushButtonBevel) {
            drawButtonPanel(option, painter);
            return;
        }
        if (element == CE_PushButtonLabel) {
            drawButtonLabel(option, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect ProgramStyle::subElementRect(SubElement element, const QStyleOption* option,
                                   const QWidget* widget) const {
    // For a left-aligned button the contents lose 9 px at the left (edge 1 + padding 8), 7 px at
    // the right and 3 px at the top and bottom.
    if (element == SE_PushButtonContents && isPushButton(option, widget)) {
        const int left = kEdgeWidth + (isLeftAlignedButton(widget) ? kLeftAlignedPadding : kPaddingX);
        const int right = kEdgeWidth + kPaddingX;
        const int vertical = kEdgeWidth + kPaddingY;
        return option->rect.adjusted(left, vertical, -right, -vertical);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                     const QWidget* widget) const {
    // A left-aligned button grows by 8 + 6 + 2 = 16 px in width and a centred one by 14; both grow
    // by 6 px in height.
    if (type == CT_PushButton && isPushButton(option, widget)) {
        const int left = isLeftAlignedButton(widget) ? kLeftAlignedPadding : kPaddingX;
        return contents + QSize(left + kPaddingX + 2 * kEdgeWidth, 2 * (kPaddingY + kEdgeWidth));
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // A pressed button does not move its caption.
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// The check keeps repeated calls from replacing an installed ProgramStyle; QApplication takes
// ownership of the new style.
void useProgramStyle() {
    if (!qobject_cast<ProgramStyle*>(QApplication::style()))
        QApplication::setStyle(new ProgramStyle);
}

}  // namespace velmora
