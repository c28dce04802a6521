// Every shipped language fits every window: each window is opened in each of its
// visible states, in English and in every translation of the languages folder, and
// every caption is measured with the font metrics of its own control against the
// room the control shows it in.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/UAbout.h"
#include "app/UNew_Project.h"
#include "app/UOpenConf.h"
#include "app/USoftOptions.h"
#include "app/UVelmoraeFirmWare.h"
#include "app/configurations.h"
#include "bus/UBusMonitor.h"
#include "comm/UParGen.h"
#include "dbc/UDbc_Picker.h"
#include "dbc/dbc_reader.h"
#include "device/UBootTCP.h"
#include "map/UArrayMap.h"
#include "support/loopback_http_server.h"
#include "support/window_fixture.h"
#include "ui/look_qt.h"

using velmora::TFBootTCP;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::LoopbackHttpServer;
using velmora::testing::ProgramWindow;
using velmora::testing::RecordingMessages;
using velmora::testing::ScriptedNetwork;
using velmora::testing::writeBytes;
namespace fs = std::filesystem;

namespace {

// Kept outside the file scan: shippedLanguages puts it first and never sorts it, so English is
// always the first data row of every language-driven test.
const QString kEnglish = QStringLiteral("English");
// The configuration Program fills with frame files and, unless told otherwise, names as the last
// project so the program starts with it open; mainWindow opens it later by name.
const char* kConfiguration = "Demo_Line_3";
// A configuration folder holding only its bin folder and no frame files, which byteMaps opens to
// see the frame lists empty.
const char* kEmptyConfiguration = "Empty_Line";

// VELMORA_LANGUAGES_DIR is a macro fixed when this test is compiled; Program copies every entry of
// this folder, not only the .lng files.
fs::path shippedLanguagesFolder() {
    return fs::path(VELMORA_LANGUAGES_DIR);
}

// English (built in) and every translation the program ships.
QStringList shippedLanguages() {
    // Seeded with English so that it stays at index 0 ahead of the sorted translations.
    QStringList names{kEnglish};
    // std::filesystem::directory_iterator throws filesystem_error if the folder is missing, and it
    // visits entries in no specified order.
    for (const fs::directory_entry& entry : fs::directory_iterator(shippedLanguagesFolder())) {
        // Only .lng files count, named by their stem: "Français.lng" gives the row "Français", the
        // same name Program writes as the start language.
        if (entry.path().extension() == ".lng")
            names << QString::fromStdString(entry.path().stem().string());
    }
    // Sorting from the second element keeps English first and makes the row order independent of
    // how the folder happens to list its files.
    std::sort(names.begin() + 1, names.end());
    return names;
}

// ---------------------------------------------------------------------------------
// Measuring

QString withoutMnemonic(const QString& text) {
    // The caption as painted: "&Open" shows "Open", "A && B" shows "A & B", and a lone trailing
    // "&" is kept because no character follows it.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An ampersand with a character after it is dropped and that next character kept
        // unchanged, which is how a doubled ampersand survives as one.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Each line of a multi-line caption is painted on its own, so the width needed is that of the
// longest line: "ab\nabcd" needs the advance of "abcd". Empty text needs 0.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The text a label paints: rich text (the link labels) without its markup.
QString paintedText(const QLabel* label) {
    // Under AutoText the text counts as rich only when Qt::mightBeRichText guesses it is, so a
    // plain caption containing "<" is still measured as typed.
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    // Parsing the markup and taking the plain text makes a link label count only its visible
    // words, not the tags and address around them.
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Where a label may paint its text: its contents rectangle less margin and indent.
QRect textArea(const QLabel* label) {
    // contentsRect already leaves out the frame; the label's margin is then taken off every side.
    QRect area = label->contentsRect();
    const int margin = label->margin();
    area.adjust(margin, margin, -margin, -margin);
    // A negative indent with a frame means half the width of an "x" in the label's font: with an
    // "x" of 7 px, integer division gives 3 px.
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        // visualAlignment turns leading and trailing alignment into left or right for the layout
        // direction, so under right-to-left the indent lands on the right; centered text gets no
        // indent.
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        else if (align & Qt::AlignRight)
            area.setRight(area.right() - indent);
    }
    return area;
}

// Controls without an object name are still named in failures, by their class name.
QString nameOf(const QObject* object) {
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// A sibling that only groups others and paints nothing of its own.
bool paintsNothing(const QWidget* widget) {
    // Compares the exact meta-object, so only a plain QWidget qualifies and no subclass does;
    // without its own background fill such a widget shows nothing a caption could run under.
    return widget->metaObject() == &QWidget::staticMetaObject && !widget->autoFillBackground();
}

// A frame drawn behind a caption (the box around the main window's configuration
// name): the caption must stay inside it rather than keep clear of it.
bool isBackdropOf(const QWidget* sibling, const QWidget* control) {
    // QLabel and scroll areas derive from QFrame too and are excluded; the frame counts as a
    // backdrop only if it holds the control's top-left corner, both geometries being in the shared
    // parent's coordinates.
    return qobject_cast<const QFrame*>(sibling) && !qobject_cast<const QLabel*>(sibling) &&
           !qobject_cast<const QAbstractScrollArea*>(sibling) &&
           sibling->geometry().contains(control->geometry().topLeft());
}

// The part of a container its children show in: inside its frame.
QRect visibleArea(const QWidget* container) {
    // A QFrame shows its children inside its frame width; a group box loses one pixel left, right
    // and bottom but none at the top, where its title sits; any other widget shows its whole
    // rectangle.
    if (const auto* frame = qobject_cast<const QFrame*>(container))
        return frame->contentsRect();
    if (qobject_cast<const QGroupBox*>(container))
        return container->rect().adjusted(1, 0, -1, -1);
    return container->rect();
}

// Controls inside compound widgets (table editors, header sections, spin buttons)
// are measured through their compound widget or not at all.
bool insideCompoundWidget(const QWidget* widget, const QWidget* window) {
    // Walks up the parents, stopping at the window or at a null parent; any scroll area, combo
    // box, tab bar or line edit on the way marks the widget as part of a compound widget,
    // including everything inside a scroll area's viewport.
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up) || qobject_cast<const QComboBox*>(up) ||
            qobject_cast<const QTabBar*>(up) || qobject_cast<const QLineEdit*>(up))
            return true;
    }
    return false;
}

// Collects every caption that the window does not show whole.
class FitCheck {
public:
    // `where` is the language name, the first field of every failure line.
    explicit FitCheck(QString where) : where_(std::move(where)) {}

    // Can be called many times on one FitCheck, once per window state: window_ and state_ are
    // replaced on each call while failures keep accumulating.
    void check(QWidget* window, const QString& state) {
        window_ = window;
        state_ = state;
        // findChildren searches recursively, so dialogs parented to this window are found as well;
        // comparing widget->window() keeps only this window's own widgets. isVisible is false when
        // any ancestor is hidden, so controls on hidden pages are skipped.
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() != window || !widget->isVisible())
                continue;
            // A header view sits inside its table view, which is a scroll area, so it is measured
            // here, before the compound-widget skip would drop it.
            if (auto* header = qobject_cast<QHeaderView*>(widget))
                checkHeader(header);
            if (insideCompoundWidget(widget, window))
                continue;
            // Only caption controls must use the program's font; every other widget is measured,
            // if at all, through the checks below.
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                qobject_cast<QGroupBox*>(widget) || qobject_cast<QTabWidget*>(widget))
                checkFont(widget);
            // The first matching type wins: QLabel, push button, check box, group box, tab widget.
            // Other buttons, such as radio buttons, get only the font check.
            if (auto* label = qobject_cast<QLabel*>(widget))
                checkLabel(label);
            else if (auto* button = qobject_cast<QPushButton*>(widget))
                checkPushButton(button);
            else if (auto* box = qobject_cast<QCheckBox*>(widget))
                checkCheckBox(box);
            else if (auto* group = qobject_cast<QGroupBox*>(widget))
                checkGroupTitle(group);
            else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
                checkTabs(tabs);
        }
    }

    // Holds the failures from every check call made on this object so far.
    const QStringList& failures() const { return failures_; }

private:
    // Every line reads "language, window (state), control: problem";
    // aTranslationThatGrowsTooLongIsCaught matches this exact shape with its regular expression.
    void fail(const QString& control, const QString& problem) {
        failures_
            << QStringLiteral("%1, %2 (%3), %4: %5").arg(where_, nameOf(window_), state_, control, problem);
    }

    // The geometry is made for the program's font; a control that falls back to the
    // desktop's font would be measured, and shown, at another size.
    void checkFont(const QWidget* control) {
        // Only the family is compared. The size is named in the report as pixels when the font was
        // set in pixels (pixelSize is -1 otherwise), or else as points.
        const QString family = velmora::velmoraFont().family();
        const QFont& font = control->font();
        if (font.family() != family) {
            const QString size = font.pixelSize() > 0 ? QStringLiteral("%1 px").arg(font.pixelSize())
                                                      : QStringLiteral("%1 pt").arg(font.pointSizeF());
            fail(nameOf(control), QStringLiteral("shows its text in %1 %2 instead of the program's %3")
                                      .arg(font.family(), size, family));
        }
    }

    // The two widths are always printed as "N px" and "M px", which is what the catching test's
    // pattern requires. An empty cause adds no parentheses.
    void tooWide(const QString& control, int needed, int shown, const QString& cause = {}) {
        fail(control,
             QStringLiteral("text is %1 px wide, the control shows %2 px%3")
                 .arg(needed)
                 .arg(shown)
                 .arg(cause.isEmpty() ? QString() : QStringLiteral(" (") + cause + QLatin1Char(')')));
    }

    // A label is measured in the area it paints in: every word against its width when it wraps,
    // the widest line when it does not. Its painted text is then checked against its containers
    // and siblings.
    void checkLabel(QLabel* label) {
        const QString text = paintedText(label);
        // A blank label or one showing a pixmap has no caption to measure.
        if (text.trimmed().isEmpty() || !label->pixmap().isNull())
            return;
        const QFontMetrics metrics(label->font());
        const QRect area = textArea(label);
        QRect painted = area;
        // A wrapped label must fit twice: its wrapped height at its current width, and each single
        // word across, since a word never breaks.
        if (label->wordWrap()) {
            const int neededHeight = label->heightForWidth(label->width());
            if (neededHeight > label->height())
                fail(nameOf(label), QStringLiteral("wrapped text is %1 px high, the control shows %2 px")
                                        .arg(neededHeight)
                                        .arg(label->height()));
            // Splitting on whitespace can give an empty first word when the text starts with a
            // space; its advance is 0, so it never fails.
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")))) {
                if (metrics.horizontalAdvance(word) > area.width())
                    tooWide(nameOf(label), metrics.horizontalAdvance(word), area.width(),
                            QStringLiteral("the word \"") + word + QStringLiteral("\" cannot wrap"));
            }
        } else {
            // Without wrapping, the widest line must fit the text area across; lines are not
            // measured down here.
            const int needed = widestLine(metrics, text);
            if (needed > area.width())
                tooWide(nameOf(label), needed, area.width());
            // For the surroundings check a single-line label counts only its ink, while a wrapped
            // label keeps its whole text area.
            painted = inkOf(label, needed);
        }
        checkSurroundings(label, painted);
    }

    // Where a single-line label's letters are: its text's advance across, and from
    // the highest to the lowest letter down, so that two labels whose boxes overlap
    // (the large software code above its description) count only when letters meet.
    static QRect inkOf(const QLabel* label, int textWidth) {
        // The line box is the text's advance, capped at the area width, by one font height, placed
        // in the area by the label's alignment. The letters are then placed from the baseline.
        // Example: line top 3, ascent 12 and tight box top -9, height 11 give ink from y 6, 11 px
        // high.
        const QFontMetrics metrics(label->font());
        const QRect area = textArea(label);
        const QRect line =
            QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                QSize(std::min(textWidth, area.width()), metrics.height()), area);
        const QRect letters = metrics.tightBoundingRect(paintedText(label));
        const int baseline = line.top() + metrics.ascent();
        return QRect(line.left(), baseline + letters.top(), line.width(), letters.height());
    }

    // What of a sibling covers a caption: a label only its letters, any other
    // control its whole face.
    static QRect faceOf(const QWidget* sibling) {
        // Wrapped, pixmap and blank labels, like every other widget, cover their whole geometry. A
        // single-line text label covers only its ink, shifted by its position into the parent's
        // coordinates, the same frame as the sibling geometries it is compared with.
        const auto* label = qobject_cast<const QLabel*>(sibling);
        if (!label || label->wordWrap() || !label->pixmap().isNull() ||
            paintedText(label).trimmed().isEmpty())
            return sibling->geometry();
        const int width = widestLine(QFontMetrics(label->font()), paintedText(label));
        return inkOf(label, width).translated(label->pos());
    }

    // initFrom copies the button's rectangle, state, direction and font metrics, which the style
    // needs to place the contents. Text, icon and icon size are added by hand.
    static QStyleOptionButton buttonOption(const QAbstractButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        return option;
    }

    // The picture, the style's gap of 4 px and the text share the contents rectangle.
    static int captionWidth(const QAbstractButton* button) {
        // With a 16 px icon and 60 px of text the caption needs 16 + 4 + 60 = 80 px. Without an
        // icon it needs only the text advance.
        const int text = QFontMetrics(button->font()).horizontalAdvance(withoutMnemonic(button->text()));
        return button->icon().isNull() ? text : button->iconSize().width() + 4 + text;
    }

    // The style's contents rectangle for this kind of button is the room its caption gets. The
    // caption, capped to that room and placed at its left, is then checked against the button's
    // surroundings.
    void checkButtonContents(QAbstractButton* button, QStyle::SubElement element) {
        // Buttons showing only an icon have no caption to measure.
        if (button->text().isEmpty())
            return;
        QStyleOptionButton option = buttonOption(button);
        // Flat and default features are passed on because they can change the margins the style
        // reserves inside a push button.
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        // The rectangle comes back in the button's own coordinates, the same frame
        // checkSurroundings expects.
        const QRect contents = button->style()->subElementRect(element, &option, button);
        const int needed = captionWidth(button);
        // A caption wider than the contents is reported here. The rectangle passed on is capped at
        // the contents width, so its surroundings see only the part that is shown.
        if (needed > contents.width())
            tooWide(nameOf(button), needed, contents.width());
        const QRect painted =
            QStyle::alignedRect(button->layoutDirection(), Qt::AlignLeft,
                                QSize(std::min(needed, contents.width()), contents.height()), contents);
        checkSurroundings(button, painted);
    }

    // Push buttons and check boxes differ only in the style element that bounds their caption.
    void checkPushButton(QPushButton* button) { checkButtonContents(button, QStyle::SE_PushButtonContents); }
    void checkCheckBox(QCheckBox* box) { checkButtonContents(box, QStyle::SE_CheckBoxContents); }

    // A group's title must stay clear of the group's own buttons on its top line.
    void checkGroupTitle(QGroupBox* group) {
        // An untitled group has nothing to measure.
        if (group->title().trimmed().isEmpty())
            return;
        // The option is filled by hand with a one-pixel frame line so that the style places the
        // label as it would for this group's title and alignment.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.textAlignment = group->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The title rectangle is in the group's coordinates, the same frame as visibleArea(group)
        // and its direct children's geometry.
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        // The width shown runs from the title's left edge to the visible right edge inclusive: a
        // title starting at 8 with a visible right edge at 199 shows 192 px.
        if (title.right() > visibleArea(group).right())
            tooWide(nameOf(group), title.width(), visibleArea(group).right() - title.left() + 1);
        // Only direct, visible children are looked at, such as buttons laid on the group's top
        // line.
        for (QWidget* inside : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (inside->isVisible() && inside->geometry().intersects(title))
                fail(nameOf(group), QStringLiteral("title runs under %1").arg(nameOf(inside)));
        }
    }

    // Each visible tab's text plus the style's padding must fit in the part of the tab the bar
    // shows.
    void checkTabs(QTabWidget* tabs) {
        const QTabBar* bar = tabs->tabBar();
        const QFontMetrics metrics(bar->font());
        // PM_TabBarTabHSpace is the horizontal padding the style adds around a tab's text, so it
        // is part of the width a tab needs.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < bar->count(); ++i) {
            // Hidden tabs take no room and are skipped; count() includes them.
            if (!bar->isTabVisible(i))
                continue;
            const QRect tab = bar->tabRect(i);
            const int needed = metrics.horizontalAdvance(withoutMnemonic(bar->tabText(i))) + space;
            // A tab reaching past the bar's right edge is clipped there: a tab from 300 to 420 on
            // a bar ending at 399 shows 100 px.
            const int shown = std::min(tab.right(), bar->rect().right()) - tab.left() + 1;
            if (needed > shown)
                tooWide(nameOf(tabs->widget(i)), needed, shown, QStringLiteral("tab"));
        }
    }

    // A column header shows its text in the style's label area of the section.
    void checkHeader(QHeaderView* header) {
        // Each visible section is given the option the style would paint it with, and the header's
        // display text must fit the style's label area in that section.
        const QFontMetrics metrics(header->font());
        for (int i = 0; i < header->count(); ++i) {
            // count() includes hidden sections, which take no room.
            if (header->isSectionHidden(i))
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = i;
            option.orientation = header->orientation();
            // headerData with its default role gives the display text the model supplies for this
            // section.
            option.text = header->model()->headerData(i, header->orientation()).toString();
            option.textAlignment = header->defaultAlignment();
            // A row header's sections run down: each is as wide as the header itself.
            option.rect =
                header->orientation() == Qt::Horizontal
                    ? QRect(header->sectionViewportPosition(i), 0, header->sectionSize(i), header->height())
                    : QRect(0, header->sectionViewportPosition(i), header->width(), header->sectionSize(i));
            // SE_HeaderLabel is the section rectangle less the style's margins, and less any room
            // it keeps for a sort indicator.
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            const int needed = metrics.horizontalAdvance(option.text);
            // Named after the view that holds the header plus the section index, giving names like
            // "sga column 5" that the catching test looks for.
            if (needed > label.width())
                tooWide(nameOf(header->parentWidget()) + QStringLiteral(" column ") + QString::number(i),
                        needed, label.width(), QStringLiteral("header \"") + option.text + QLatin1Char('"'));
        }
    }

    // Reports the part of a text at `text` that `room` (both in one widget's
    // coordinates) does not show.
    void outside(const QWidget* control, const QRect& text, const QRect& room, const QString& where) {
        // Overflow on both sides is added up: text from 10 to 109 in a room ending at 99 hides 10
        // px and is reported as 100 px wide with 90 px shown.
        const int hiddenAcross =
            std::max(0, room.left() - text.left()) + std::max(0, text.right() - room.right());
        // The same sum down: parts above the room's top and below its bottom.
        const int hiddenDown =
            std::max(0, room.top() - text.top()) + std::max(0, text.bottom() - room.bottom());
        if (hiddenAcross > 0)
            tooWide(nameOf(control), text.width(), text.width() - hiddenAcross,
                    QStringLiteral("runs out of ") + where);
        if (hiddenDown > 0)
            fail(nameOf(control), QStringLiteral("text is %1 px high, %2 shows %3 px of it")
                                      .arg(text.height())
                                      .arg(where)
                                      .arg(text.height() - hiddenDown));
    }

    // The text painted at `painted` (in the control's coordinates) must stay inside
    // every container up to the window and clear of every control beside it.
    void checkSurroundings(QWidget* control, const QRect& painted) {
        // The painted rectangle is moved into each container's coordinates in turn and compared
        // with what that container shows. This ends at window_ because check only passes controls
        // whose window is window_.
        QRect rect = painted;
        for (QWidget* inner = control; inner != window_;) {
            QWidget* container = inner->parentWidget();
            rect.translate(inner->pos());
            outside(control, rect, visibleArea(container), nameOf(container));
            inner = container;
        }
        // Siblings are compared in the parent's coordinates, so the painted rectangle is shifted
        // by the control's own position once.
        QWidget* parent = control->parentWidget();
        const QRect inParent = painted.translated(control->pos());
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Skipped are the control itself, hidden siblings, separate windows and plain grouping
            // widgets that paint nothing.
            if (sibling == control || !sibling->isVisible() || sibling->isWindow() || paintsNothing(sibling))
                continue;
            const QRect face = faceOf(sibling);
            if (!face.intersects(inParent))
                continue;
            // A backdrop frame must hold the caption within one pixel of each edge; it is not
            // something to keep clear of.
            if (isBackdropOf(sibling, control))
                outside(control, inParent, sibling->geometry().adjusted(1, 1, -1, -1), nameOf(sibling));
            else if (face.left() > inParent.left())
                tooWide(nameOf(control), inParent.width(), face.left() - inParent.left(),
                        QStringLiteral("runs under ") + nameOf(sibling));
            else
                fail(nameOf(control), QStringLiteral("text of %1 x %2 px runs under %3")
                                          .arg(inParent.width())
                                          .arg(inParent.height())
                                          .arg(nameOf(sibling)));
        }
    }

    // The language, set once per FitCheck and leading every failure line.
    QString where_;
    // The window of the latest check call; fail and checkSurroundings read it, so it must be set
    // before either runs.
    QWidget* window_ = nullptr;
    // The state named by the latest check call, shown in parentheses in each failure.
    QString state_;
    // Every failure found, across all check calls.
    QStringList failures_;
};

// ---------------------------------------------------------------------------------
// The program

const char* kReceiveFrames =
    "<PROFINET_to_Receive_CAN><Receive_Frames>"
    "<row Cob_Id=\"0x181\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"100\" Mnemonic=\"Motor state\"/>"
    "<row Cob_Id=\"0x18FF0010\" Type=\"2.0B (29 bits)\" Dimension=\"2\" TimeOut=\"10000000\" Mnemonic=\"\"/>"
    "</Receive_Frames></PROFINET_to_Receive_CAN><!--SW_VERSION = 1.001-->";
// Each frame file holds two rows, one of 8 bytes and one of 2 bytes: byteMaps relies on that count
// and on row 1 being the short frame, and arrayMap searches for the send frame 0x201.
const char* kSendFrames =
    "<PROFINET_to_Send_CAN><Send_Frames>"
    "<row Cob_Id=\"0x201\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"On Data Change\" "
    "Timer_Send=\"0\" Mnemonic=\"Set point\"/>"
    "<row Cob_Id=\"0x301\" Type=\"2.0A (11 bits)\" Dimension=\"2\" Send_Type=\"On Timer\" "
    "Timer_Send=\"100\" Mnemonic=\"\"/>"
    "</Send_Frames></PROFINET_to_Send_CAN><!--SW_VERSION = 1.001-->";

// The program as installed, on a folder of its own: the shipped language files (and
// English.lng, which holds the built-in texts), a configuration with frames and an
// empty one, started in `language` with the configuration open.
struct Program : ProgramWindow {
    // Builds a program folder under dir, writes the settings it starts from, starts it, builds
    // every dialog and makes sure the requested language took effect; qFatal ends the whole run if
    // it did not.
    explicit Program(const QString& language, bool configurationOpen = true,
                     const std::function<void(const fs::path&)>& addLanguages = {}) {
        // Every entry of the shipped folder is copied. copy_file fails on an existing target, so
        // addLanguages must add files under new names.
        const fs::path languages = dir / "LANGUAGE";
        fs::create_directories(languages);
        for (const fs::directory_entry& entry : fs::directory_iterator(shippedLanguagesFolder()))
            fs::copy_file(entry.path(), languages / entry.path().filename());
        // English gets a file with only a comment line, so it exists on disk like the translations
        // while its texts come from the program.
        writeBytes(languages / "English.lng", "; English: the built-in texts\n");
        // Runs after the shipped files are in place and before start, so a test can build a
        // language from a shipped file and start in it.
        if (addLanguages)
            addLanguages(languages);
        // The open configuration gets frame files and a bin folder; the empty one gets only a bin
        // folder.
        const fs::path project = dir / "PROJECTS" / kConfiguration;
        fs::create_directories(project / "bin");
        fs::create_directories(dir / "PROJECTS" / kEmptyConfiguration / "bin");
        writeBytes(project / "Receive_Frame.xml", kReceiveFrames);
        writeBytes(project / "Send_Frame.xml", kSendFrames);
        // With configurationOpen false the project name is left empty, so the program starts with
        // no configuration, the first state mainWindow measures.
        const std::string open = configurationOpen ? kConfiguration : "";
        // The settings file names the last project and the start language.
        writeBytes(dir / "Velmora.xml", "<Conf_Settings><lastproj><projectname>" + open +
                                            "</projectname></lastproj><lastlang><language>" +
                                            language.toStdString() +
                                            "</language></lastlang></Conf_Settings>");
        start();
        // Every window is looked at: all dialogs are built, in the language started with.
        window->createDialogs();
        if (window->workspace().LanguageName != language.toStdString())
            qFatal("the program did not start in %s", qPrintable(language));
    }

    // Looks a dialog up by object name among the main window's children; the type defaults to
    // QDialog.
    template <class T = QDialog>
    T* dialog(const char* name) const {
        return child<T>(window.get(), name);
    }
};

// Shows a window and waits until it is on the (offscreen) screen.
void show(QWidget* window) {
    // Measurements need final geometry, so each window is shown and exposed before it is checked;
    // a timeout ends the run with qFatal.
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("window %s not shown", qPrintable(window->objectName()));
}

// QVERIFY2 returns from this helper on failure, so the recorded messages are checked only after
// the fit check has passed. Either failure marks the calling test function as failed.
void reportFailures(const FitCheck& fit, const RecordingMessages& messages) {
    QVERIFY2(fit.failures().isEmpty(),
             qPrintable(QLatin1Char('\n') + fit.failures().join(QLatin1Char('\n'))));
    QVERIFY2(messages.shown.empty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
}

}  // namespace

// Each test function pairs with a _data function giving one row per shipped language, or per
// language and dialog. Each row starts a fresh Program, measures its window in every state it
// reaches, then reports.
class ShippedLanguagesFitTest : public QObject {
    Q_OBJECT

    static void languageRows() {
        // One row per language, named after it and carrying its name.
        QTest::addColumn<QString>("language");
        for (const QString& language : shippedLanguages())
            QTest::newRow(qPrintable(language)) << language;
    }

private slots:
    // The measurements mean something only in the font the program shows.
    void initTestCase() {
        // A failure here stops all the tests, since pixel widths measured in any other family
        // would not match the geometry. Verdana is expected when installed, DejaVu Sans otherwise,
        // and QFontInfo gives the family actually matched.
        const QFont font = velmora::velmoraFont();
        const QString expected = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                                     ? QStringLiteral("Verdana")
                                     : QStringLiteral("DejaVu Sans");
        QVERIFY2(QFontInfo(font).family() == expected,
                 qPrintable(QStringLiteral("the windows' font %1 is not installed (got %2)")
                                .arg(expected, QFontInfo(font).family())));
        // More than one means at least one translation besides the built-in English.
        QVERIFY2(shippedLanguages().size() > 1, "no language files in the languages folder");
    }

    // The check itself: a translation that grows past its control is caught, with
    // language, window, control and both widths named.
    void aTranslationThatGrowsTooLongIsCaught_data() {
        // Each row is one line appended to a translation file, the window whose object name it
        // shows in, and the control a failure must name.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        // clang-format off
        QTest::newRow("button") << QByteArray("STR1905 = Insérer une ligne vide") << "TFCAN_Rec_Frames" << "Btn_InsRow";
        QTest::newRow("label left of an edit") << QByteArray("STR409 = Nombre d'octets d'entrée") << "TFParGen" << "L_EtherNetIP_NumIn";
        QTest::newRow("label at the window's edge") << QByteArray("STR1702 = Vérifier que l'appareil répond bien à cette adresse IP du réseau local") << "TFBootTCP" << "L_Ping";
        QTest::newRow("check box of fixed width") << QByteArray("STR407 = PASSERELLE PAR DÉFAUT DU RÉSEAU LOCAL") << "TFParGen" << "CB_EN_GAT";
        QTest::newRow("wrapped caption") << QByteArray("STR2006 = Octet 1 de la trame CAN reçue, recopié dans l'octet du tableau d'entrée EtherNet/IP que vous choisissez ci-contre") << "TF_Rec_Info" << "StaticText3";
        QTest::newRow("tab") << QByteArray("STR321 = Paramètres du logiciel pour les tableaux de trames") << "TFSoftOptions" << "TS_Soft_Settings";
        QTest::newRow("column header") << QByteArray("STR1911 = Mnémonique libre de la trame, ni vérifié ni envoyé à l'appareil") << "TFCAN_Rec_Frames" << "sga column 5";
        // clang-format on
    }
    void aTranslationThatGrowsTooLongIsCaught() {
        QFETCH(QByteArray, line);
        QFETCH(QString, window);
        QFETCH(QString, control);
        // A language of its own, so the longer text appears only in this run.
        const QString language = QStringLiteral("Lengthened");
        Program program(language, true, [&](const fs::path& languages) {
            // A later line for the same number wins.
            fs::copy_file(languages / "Français.lng", languages / "Lengthened.lng");
            // The temporary stream opens in append mode and is closed at the end of this
            // statement, before the program starts and reads the file.
            std::ofstream(languages / "Lengthened.lng", std::ios::app) << line.toStdString() << '\n';
        });
        // The window column is the dialog's object name, which is also the window name every
        // failure carries.
        QDialog* dialog = program.dialog(qPrintable(window));
        show(dialog);
        FitCheck fit(language);
        fit.check(dialog, QStringLiteral("opened"));
        // Matches the language, window, state and control of a failure line, then two numbers each
        // followed by " px", as in every width or height failure.
        const QRegularExpression expected(
            QStringLiteral("^Lengthened, %1 \\(opened\\), %2: .*\\b\\d+ px\\b.*\\b\\d+ px\\b")
                .arg(QRegularExpression::escape(window), QRegularExpression::escape(control)));
        // filter with a regular expression keeps only the matching lines; at least one must name
        // the lengthened control.
        QVERIFY2(!fit.failures().filter(expected).isEmpty(),
                 qPrintable(fit.failures().join(QLatin1Char('\n'))));

        // The same window in the shipped French has no such failure.
        Program shipped(QStringLiteral("Français"));
        QDialog* same = shipped.dialog(qPrintable(window));
        show(same);
        FitCheck shippedFit(QStringLiteral("Français"));
        shippedFit.check(same, QStringLiteral("opened"));
        // ", control:" picks out failures for that control only, so unrelated failures in French
        // do not fail this row.
        QVERIFY2(shippedFit.failures().filter(QStringLiteral(", ") + control + QLatin1Char(':')).isEmpty(),
                 qPrintable(shippedFit.failures().join(QLatin1Char('\n'))));
    }

    void mainWindow_data() { languageRows(); }
    // The main window is measured with no configuration open, with one open, and with the
    // newer-version link shown.
    void mainWindow() {
        QFETCH(QString, language);
        Program program(language, false);
        TFVelmoraeFirmWare* window = program.window.get();
        FitCheck fit(language);
        show(window);
        fit.check(window, QStringLiteral("no configuration open"));
        // The configuration is opened directly in the workspace and Set_Lang called before the
        // next check.
        QVERIFY(velmora::openConfiguration(window->workspace(), kConfiguration));
        window->Set_Lang();
        fit.check(window, QStringLiteral("configuration open"));
        // A local HTTP server on the loopback answers the version request; it stays alive in this
        // scope until the link has appeared.
        LoopbackHttpServer server;
        server.response = LoopbackHttpServer::ok("VER. 1.002");
        window->context().services.versionSite = server.site();
        window->Timer_UpdateTimer();
        // QTRY_VERIFY keeps processing events until the link shows or its timeout runs out.
        QTRY_VERIFY(child<QLabel>(window, "LL_Update")->isVisible());
        fit.check(window, QStringLiteral("newer version offered"));
        reportFailures(fit, program.messages);
    }

    void newConfiguration_data() { languageRows(); }
    // A dialog opened from the main window, with the configuration open, measured once as opened.
    void newConfiguration() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        QDialog* dialog = program.window->newProject();
        show(dialog);
        fit.check(dialog, QStringLiteral("opened"));
        reportFailures(fit, program.messages);
    }

    void openConfiguration_data() { languageRows(); }
    void openConfiguration() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        QDialog* dialog = program.window->openConf();
        show(dialog);
        fit.check(dialog, QStringLiteral("opened"));
        reportFailures(fit, program.messages);
    }

    void about_data() { languageRows(); }
    void about() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        QDialog* dialog = program.window->about();
        show(dialog);
        fit.check(dialog, QStringLiteral("opened"));
        reportFailures(fit, program.messages);
    }

    void options_data() { languageRows(); }
    // The options dialog is measured on each page, after two version answers, and with enough
    // languages to need a second language page.
    void options() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        QDialog* dialog = program.window->softOptions();
        auto* pages = child<QTabWidget>(dialog, "PC_Options");
        show(dialog);
        fit.check(dialog, QStringLiteral("language page"));

        pages->setCurrentWidget(child<QWidget>(dialog, "TS_Con_Options"));
        fit.check(dialog, QStringLiteral("connection page"));
        // Both boxes are clicked before the version check button is used.
        QTest::mouseClick(child<QCheckBox>(dialog, "CB_En_Con"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(dialog, "CB_Update"), Qt::LeftButton);
        auto* link = child<QLabel>(dialog, "LL_Check_Update");
        // One answer is newer and one older; each gets its own server for one pass, and the link
        // text from before the click lets the wait tell the new answer from the last.
        for (const char* answer : {"VER. 1.002", "VER. 0.000"}) {
            LoopbackHttpServer server;
            server.response = LoopbackHttpServer::ok(answer);
            program.window->context().services.versionSite = server.site();
            const QString before = link->text();
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_Check_Update"), Qt::LeftButton);
            QTRY_VERIFY(link->isVisible() && link->text() != before);
            fit.check(dialog, QStringLiteral("connection page, answer ") + QLatin1String(answer));
        }

        pages->setCurrentWidget(child<QWidget>(dialog, "TS_Soft_Settings"));
        fit.check(dialog, QStringLiteral("settings page"));

        // Three more languages make a second page, with the page buttons.
        dialog->hide();
        for (const char* name : {"Zz_Extra_1.lng", "Zz_Extra_2.lng", "Zz_Extra_3.lng"})
            writeBytes(program.dir / "LANGUAGE" / name, "");
        show(dialog);
        fit.check(dialog, QStringLiteral("language page 1 of 2"));
        // The next-page button must bring up the previous-page button, proving the second page is
        // shown before it is measured.
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
        QVERIFY(child<QPushButton>(dialog, "Btn_Prev")->isVisible());
        fit.check(dialog, QStringLiteral("language page 2 of 2"));
        reportFailures(fit, program.messages);
    }

    void communication_data() { languageRows(); }
    // Clicks close CAN, then EtherNet/IP, then reopen CAN, so all four combinations of the two
    // collapsible groups are measured.
    void communication() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        QDialog* dialog = program.window->parGen();
        show(dialog);
        fit.check(dialog, QStringLiteral("both groups open"));
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_CAN_Collapse"), Qt::LeftButton);
        fit.check(dialog, QStringLiteral("CAN closed"));
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_EtherNetIP_Collapse"), Qt::LeftButton);
        fit.check(dialog, QStringLiteral("both groups closed"));
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_CAN_Expande"), Qt::LeftButton);
        fit.check(dialog, QStringLiteral("EtherNet/IP closed"));
        reportFailures(fit, program.messages);
    }

    // One row per language and frame list dialog, named "language dialog".
    void frameLists_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dialog");
        for (const QString& language : shippedLanguages()) {
            for (const char* dialog : {"TFCAN_Rec_Frames", "TFCAN_Send_Frame"})
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + QLatin1String(dialog)))
                    << language << dialog;
        }
    }
    void frameLists() {
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        Program program(language);
        FitCheck fit(language);
        auto* window = program.dialog(qPrintable(dialog));
        show(window);
        // Column 1 of the first row must hold text, so the configuration's frames are listed
        // before the measuring starts.
        QVERIFY(!child<QTableView>(window, "sga")->model()->index(0, 1).data().toString().isEmpty());
        fit.check(window, QStringLiteral("with frames"));
        reportFailures(fit, program.messages);
    }

    // The DBC picker is measured once for the receive side and once for the send side in each
    // language.
    void dbcPicker_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("receive");
        for (const QString& language : shippedLanguages()) {
            QTest::newRow(qPrintable(language + QStringLiteral(" receive"))) << language << true;
            QTest::newRow(qPrintable(language + QStringLiteral(" send"))) << language << false;
        }
    }
    void dbcPicker() {
        QFETCH(QString, language);
        QFETCH(bool, receive);
        Program program(language);
        FitCheck fit(language);
        // A small DBC text with three messages and a cycle time for one of them, parsed under the
        // file name bus.dbc.
        const velmora::DbcDatabase database = velmora::parseDbc(
            "BO_ 385 EngineData: 8 Engine\nBO_ 2566848741 BodyStatus: 4 Body\nBO_ 16 FdFrame: 64 Engine\n"
            "BA_ \"GenMsgCycleTime\" BO_ 385 100;\n",
            "bus.dbc");
        velmora::TFDbc_Picker picker(program.window->context(), database,
                                     receive ? velmora::FrameListSide::Receive : velmora::FrameListSide::Send,
                                     2, program.window.get());
        show(&picker);
        fit.check(&picker, QStringLiteral("opened"));
        // All shown messages are chosen, then the filter is typed, giving the "filtered, two
        // chosen" state.
        QTest::mouseClick(child<QPushButton>(&picker, "Btn_SelectAllShown"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(&picker, "E_Filter"), QStringLiteral("0x1"));
        fit.check(&picker, QStringLiteral("filtered, two chosen"));

        // What the reader skipped, above the list: three warnings and the count of the rest.
        const velmora::DbcDatabase skipped = velmora::parseDbc(
            "// exported by hand\nBO_ 385 EngineData: 8 Engine\n SG_ S m : 0|8@1+ (1,0) [0|1] \"\" X\n"
            "BO_ 1 Broken 8 X\nCM_ BO_ 385 \"unfinished\"\nBA_DEF_ BO_ \"Active\" BOOL;\n",
            "bus.dbc");
        // The picker built on the skipped-lines database must show the warnings label above its
        // list.
        velmora::TFDbc_Picker warned(program.window->context(), skipped,
                                     receive ? velmora::FrameListSide::Receive : velmora::FrameListSide::Send,
                                     2, program.window.get());
        show(&warned);
        QVERIFY(child<QLabel>(&warned, "L_Warnings")->isVisible());
        fit.check(&warned, QStringLiteral("with warnings"));
        reportFailures(fit, program.messages);
    }

    // One row per language and byte map dialog, named "language dialog".
    void byteMaps_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dialog");
        for (const QString& language : shippedLanguages()) {
            for (const char* dialog : {"TF_Rec_Info", "TF_Sen_Info"})
                QTest::newRow(qPrintable(language + QLatin1Char(' ') + QLatin1String(dialog)))
                    << language << dialog;
        }
    }
    void byteMaps() {
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        Program program(language);
        FitCheck fit(language);
        auto* window = program.dialog(qPrintable(dialog));
        show(window);
        // The list shows the open configuration's frames: two, the 8-byte row first.
        auto* frames = child<QListWidget>(window, "ListBox1");
        QCOMPARE(frames->count(), 2);
        fit.check(window, QStringLiteral("frame of 8 bytes"));
        // Selecting the 2-byte frame must hide Label19 and show Label21 before that state is
        // measured.
        frames->setCurrentRow(1);
        QVERIFY(child<QLabel>(window, "Label19")->isHidden() &&
                child<QLabel>(window, "Label21")->isVisible());
        fit.check(window, QStringLiteral("frame of 2 bytes"));
        // The dialog is hidden while the empty configuration is opened, and must show an empty
        // list once shown again.
        window->hide();
        QVERIFY(velmora::openConfiguration(program.window->workspace(), kEmptyConfiguration));
        show(window);
        QCOMPARE(frames->count(), 0);
        fit.check(window, QStringLiteral("no frames"));
        reportFailures(fit, program.messages);
    }

    void arrayMap_data() { languageRows(); }
    // The array map is measured on the input array, on the output array, at each later filter and
    // after a search for frame 0x201.
    void arrayMap() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        velmora::TFArrayMap* dialog = program.window->arrayMap();
        show(dialog);
        QVERIFY(child<QTableView>(dialog, "Grid_Input")->model()->rowCount() > 0);
        fit.check(dialog, QStringLiteral("input array"));
        dialog->showSide(velmora::ArraySide::Output);
        fit.check(dialog, QStringLiteral("output array"));
        // Indexes 1 to 3 of CB_Show; index 0 is the state already measured.
        for (int filter = 1; filter < 4; ++filter) {
            child<QComboBox>(dialog, "CB_Show")->setCurrentIndex(filter);
            fit.check(dialog, QStringLiteral("filter ") + QString::number(filter));
        }
        child<QLineEdit>(dialog, "E_Find")->setText(QStringLiteral("0x201"));
        fit.check(dialog, QStringLiteral("frame found"));
        reportFailures(fit, program.messages);
    }

    void busMonitor_data() { languageRows(); }
    // The bus monitor is measured on both source pages, on the output array and while recording to
    // a file in the program folder; recording is stopped before the report.
    void busMonitor() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        velmora::TFBusMonitor* dialog = program.window->busMonitor();
        show(dialog);
        QVERIFY(child<QTableView>(dialog, "TV_Frames")->model()->rowCount() > 0);
        fit.check(dialog, QStringLiteral("interface page"));
        child<QTabWidget>(dialog, "PC_Source")->setCurrentIndex(1);
        fit.check(dialog, QStringLiteral("log page"));
        child<QTabWidget>(dialog, "PC_Arrays")->setCurrentIndex(1);
        fit.check(dialog, QStringLiteral("output array"));
        dialog->startRecording(QString::fromStdString((program.dir / "fit.log").string()));
        QVERIFY(dialog->isRecording());
        fit.check(dialog, QStringLiteral("recording"));
        dialog->stopRecording();
        reportFailures(fit, program.messages);
    }

    void update_data() { languageRows(); }
    // The scripted network is plugged into the services before the dialog is shown, so every ping
    // goes to it.
    void update() {
        QFETCH(QString, language);
        Program program(language);
        FitCheck fit(language);
        TFBootTCP* dialog = program.window->bootTcp();
        ScriptedNetwork network;
        network.plugInto(program.window->context().services);
        show(dialog);
        fit.check(dialog, QStringLiteral("address page"));
        // Each pair is a script for the scripted device and the name of the state measured after
        // the ping. The found device comes last, which connectionChecked then requires.
        const std::pair<const char*, const char*> checks[] = {
            {"0", "device not found"}, {"!", "address error"}, {"1", "device found"}};
        for (const auto& [script, state] : checks) {
            network.device.answerFrom(QString::fromLatin1(script));
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_Ping"), Qt::LeftButton);
            fit.check(dialog, QString::fromLatin1(state));
        }
        QVERIFY(dialog->connectionChecked());
        QTest::mouseClick(child<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
        QVERIFY(child<QPushButton>(dialog, "Btn_Update")->isVisible());
        fit.check(dialog, QStringLiteral("options page"));
        reportFailures(fit, program.messages);
    }
};

// QTEST_MAIN supplies main, creating the application object and running every test function with
// each of its data rows. The moc include is needed because this Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(ShippedLanguagesFitTest)
#include "shipped_languages_fit_test.moc"
