#pragma once
#include <QProxyStyle>

namespace velmora {

// The program's look of buttons and hints over the desktop's style: a button is a
// rounded sheet with a light gradient and a thin edge (bluish under the mouse, blue and
// twice as thick with the keyboard's focus, flat blue while pressed), its picture and
// caption at the left or in the middle; a hint is pale yellow with a grey edge.
// Everything else is the desktop's style. Drawn by a style rather than a style sheet:
// a style sheet on a window routes every control of it through the style-sheet engine,
// which cost the main window a sixth of its start.
class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;

private:
    void drawButtonPanel(const QStyleOption* option, QPainter* painter) const;
    void drawButtonLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};

// Makes ProgramStyle the application's style, once.
void useProgramStyle();

// Whether a push button shows its picture and caption at its left (makeButton's
// buttons) rather than in its middle.
bool isLeftAlignedButton(const QWidget* widget);

}  // namespace velmora
