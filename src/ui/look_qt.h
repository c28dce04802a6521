#pragma once
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <initializer_list>

#include "language/text_table.h"

class QCheckBox;
class QLabel;

namespace velmora {

// The look shared by every window.
inline const QColor kWindowBackground{248, 247, 237};
inline const QColor kTitleGrey{128, 128, 128};
inline constexpr int kTitlePanelHeight = 69;
inline constexpr int kButtonPanelHeight = 40;
inline constexpr int kPanelButtonWidth = 110;
inline constexpr int kPanelButtonHeight = 28;

// Verdana where installed, else DejaVu Sans, at a pixel size.
QFont velmoraFont(int pixelSize = 11, bool bold = false);

// Background colour, font and the buttons' style for a top-level window, and the keys
// every window answers alike (installKeyboardPaths).
void applyWindowLook(QWidget* window);

// Puts a window in the middle of the screen it is on.
void centreOnScreen(QWidget* window);

// A label with a fixed object name at a position, sized to its text. Labels show
// their text as plain text: names and language texts are never taken as markup.
QLabel* makeLabel(QWidget* parent, const char* name, int left, int top);
// The grey title label of the software code (Verdana 32 px) and the grey bold
// description under it.
QLabel* makeSoftwareCodeLabel(QWidget* parent, int left, int top);
QLabel* makeGreyBoldLabel(QWidget* parent, const char* name, int left, int top);

// Sets a label's text, shown as plain text, and fits its size (the labels are
// auto-sized). The label's name for assistive tools is the text it shows, from now on
// whenever its text changes; a name given to it before is dropped. (A label that is a
// control's buddy also names that control.)
void setLabelText(QLabel* label, const QString& text);

// A check box with a fixed object name at a position, sized to its caption.
QCheckBox* makeCheckBox(QWidget* parent, const char* name, int left, int top);
// Sets a check box's caption and fits its size.
void setCheckBoxText(QCheckBox* box, const QString& text);

// The markup of a link label: one anchor to `href` showing `text`, both escaped, so
// that nothing but the anchor is markup. `style` is the anchor's CSS, if any.
QString linkMarkup(const QString& href, const QString& text, const QString& style = {});
// Makes a label a link label showing linkMarkup(href, text, style), and fits its size;
// it is named by the text shown, as setLabelText does.
void setLinkText(QLabel* label, const QString& href, const QString& text, const QString& style = {});

// A control and the number of the text it shows from the text table: its caption, its
// hint, or its name for assistive tools. A control that shows no caption and has no
// label as buddy (a list, a table, a page control) is given a name here, so that the
// name follows the language with the rest.
struct ControlText {
    enum Role { Caption, Hint, Name };
    QWidget* control;
    int number;
    Role role = Caption;
};

// Shows each text on its control, in order: a label's caption as plain text and a
// check box's with the control fitted to it (setLabelText, setCheckBoxText), any other
// button's as its text, a hint with setHint (which also names a picture-only button),
// a name as the control's accessible name. A window's Set_Lang is mostly one such table.
void showTexts(const TextTable& table, std::initializer_list<ControlText> texts);

// Sets a control's hint (tool tip). A hint that looks like markup would be shown as
// rich text; it is escaped instead, so that it shows as it is. A picture-only button
// (makeIconButton) is named by its hint for assistive tools, so its name follows the
// language with the hint.
void setHint(QWidget* control, const QString& text);
// Marks a picture-only control to be named by its hint, as makeIconButton does.
void nameByHint(QWidget* control);

// Names the parts of one value (the four octets of an address) for assistive tools
// after the caption in front of them: "<caption> 1", "<caption> 2", … A single field
// takes its label as buddy instead (QLabel::setBuddy), whose text it then follows.
// Called again whenever the caption changes.
void nameParts(const QString& caption, std::initializer_list<QWidget*> parts);

// Pictures of the program's buttons, drawn so that no image files are needed.
enum class ButtonPicture {
    Info,
    Options,
    Close,
    New,
    Open,
    Settings,
    Receive,
    Send,
    Update,
    Ok,
    Cancel,
    Insert,
    Delete,
    Copy,
    Paste,
    Previous,
    Next,
    Check,
    Map,
    Bus,
    Play,
    Pause,
    Record
};
QIcon buttonIcon(ButtonPicture picture);

// A styled push button with a picture and a left-aligned caption.
QPushButton* makeButton(QWidget* parent, const char* name, ButtonPicture picture, const QRect& geometry);
// A picture-only button.
QPushButton* makeIconButton(QWidget* parent, const char* name, ButtonPicture picture, const QRect& geometry);

}  // namespace velmora
