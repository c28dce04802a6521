/*
 * Gives every window the same look and the helpers that build its controls. applyWindowLook sets
 * the palette and font and installs the program style and the keyboard paths. The make* helpers
 * create controls at fixed positions, and the set*Text helpers resize them to their new text.
 * Button pictures are painted in code on a 48 by 48 pixmap and kept for the rest of the run.
 * Accessible names follow two rules: a label loses any hand-set name so that its shown text names
 * it, and a control marked with nameByHint takes each later hint as its name, so nameByHint must
 * come before setHint.
 */
#include "ui/look_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScreen>
#include <QTextDocument>

#include "ui/keyboard_qt.h"
#include "ui/program_style_qt.h"

namespace velmora {
namespace {

// Chosen once per run: Verdana if the font database lists it, else DejaVu Sans; a font installed
// later in the run is not noticed.
QString fontFamily() {
    static const QString family = QFontDatabase::families().contains(QStringLiteral("Verdana"))
                                      ? QStringLiteral("Verdana")
                                      : QStringLiteral("DejaVu Sans");
    return family;
}

// A white sheet of paper with a grey edge.
void drawSheet(QPainter& p, const QColor& edge, const QRectF& sheet) {
    p.setBrush(Qt::white);
    p.setPen(QPen(edge, 2));
    p.drawRect(sheet);
}

// Coordinates are on the 48 by 48 canvas that buttonIcon paints on. Every case sets the pen and
// brush it needs itself, so the order of the cases does not matter.
void drawPicture(QPainter& p, ButtonPicture picture) {
    const QColor blue(40, 96, 160), green(48, 140, 64), red(190, 48, 40), grey(96, 96, 96),
        amber(214, 150, 30);
    QPen pen(grey, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (picture) {
        case ButtonPicture::Info:
            p.setBrush(blue);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(4, 4, 40, 40));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(21, 11, 6, 6));
            p.drawRoundedRect(QRectF(21, 20, 6, 17), 2, 2);
            break;
        case ButtonPicture::Options: {
            p.setPen(QPen(grey, 5, Qt::SolidLine, Qt::RoundCap));
            // Eight teeth, one every 45 degrees, each a stroke from radius 13 to 19 around the
            // centre (24, 24). save and restore undo each turn, so the rotations do not add up.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(24, 24);
                p.rotate(i * 45);
                p.drawLine(QPointF(0, 13), QPointF(0, 19));
                p.restore();
            }
            p.setBrush(grey);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRectF(10, 10, 28, 28));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(18, 18, 12, 12));
            break;
        }
        case ButtonPicture::Close:
        case ButtonPicture::Cancel:
        case ButtonPicture::Delete:
            p.setPen(QPen(red, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 12), QPointF(36, 36));
            p.drawLine(QPointF(36, 12), QPointF(12, 36));
            break;
        case ButtonPicture::Ok:
        case ButtonPicture::Check:
            p.setPen(QPen(green, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(9, 25), QPointF(20, 36), QPointF(39, 12)}));
            break;
        case ButtonPicture::New:
        case ButtonPicture::Insert:
            drawSheet(p, grey, QRectF(10, 5, 24, 34));
            p.setPen(QPen(green, 5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(34, 26), QPointF(34, 44));
            p.drawLine(QPointF(25, 35), QPointF(43, 35));
            break;
        case ButtonPicture::Open:
            p.setBrush(amber);
            p.setPen(QPen(amber.darker(130), 2));
            p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(18, 12), QPointF(22, 17), QPointF(44, 17),
                                     QPointF(44, 40), QPointF(4, 40)}));
            break;
        case ButtonPicture::Settings:
            p.setPen(QPen(blue, 4, Qt::SolidLine, Qt::RoundCap));
            for (int y : {12, 24, 36})
                p.drawLine(QPointF(6, y), QPointF(42, y));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(16, 12), 4, 4);
            p.drawEllipse(QPointF(32, 24), 4, 4);
            p.drawEllipse(QPointF(20, 36), 4, 4);
            break;
        case ButtonPicture::Receive:
        case ButtonPicture::Send:
        case ButtonPicture::Previous:
        case ButtonPicture::Next: {
            // Receive and Previous point left, Send and Next right; the two transfer pictures are
            // blue, the two paging pictures grey.
            const bool left = picture == ButtonPicture::Receive || picture == ButtonPicture::Previous;
            p.setPen(QPen(picture == ButtonPicture::Send || picture == ButtonPicture::Receive ? blue : grey,
                          6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(8, 24), QPointF(40, 24));
            if (left)
                p.drawPolyline(QPolygonF({QPointF(20, 12), QPointF(8, 24), QPointF(20, 36)}));
            else
                p.drawPolyline(QPolygonF({QPointF(28, 12), QPointF(40, 24), QPointF(28, 36)}));
            break;
        }
        case ButtonPicture::Update:
            p.setPen(QPen(green, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Qt counts arc angles in sixteenths of a degree: the arc starts at 30 degrees and
            // runs 300, leaving a 60 degree gap near the arrowhead.
            p.drawArc(QRectF(8, 8, 32, 32), 30 * 16, 300 * 16);
            p.drawPolyline(QPolygonF({QPointF(33, 6), QPointF(38, 13), QPointF(30, 16)}));
            break;
        case ButtonPicture::Map:
            // A grid of bytes, some of them taken.
            p.setPen(QPen(grey, 1.5));
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 4; ++column) {
                    // Cells 2, 5, 8, 11 and 14 of the 16 are left white; for example row 1 column
                    // 1 gives 5 % 3 == 2. The taken cells are blue in the upper two rows and green
                    // in the lower two.
                    const bool used = (row * 4 + column) % 3 != 2;
                    p.setBrush(used ? (row < 2 ? blue : green) : QColor(Qt::white));
                    p.drawRect(QRectF(5 + column * 10, 5 + row * 10, 8, 8));
                }
            }
            break;
        case ButtonPicture::Copy:
        case ButtonPicture::Paste:
            drawSheet(p, grey, QRectF(8, 6, 22, 28));
            drawSheet(p, grey, QRectF(18, 14, 22, 28));
            break;
        case ButtonPicture::Bus:
            // Two lines of a bus with the nodes on them.
            p.setPen(QPen(grey, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 30), QPointF(44, 30));
            p.drawLine(QPointF(4, 38), QPointF(44, 38));
            p.setPen(QPen(grey, 2));
            for (int x : {10, 24, 38})
                p.drawLine(QPointF(x, 18), QPointF(x, 30));
            p.setPen(QPen(blue.darker(120), 1.5));
            p.setBrush(blue);
            p.drawRect(QRectF(5, 6, 10, 12));
            p.setBrush(green);
            p.drawRect(QRectF(19, 6, 10, 12));
            p.setBrush(amber);
            p.drawRect(QRectF(33, 6, 10, 12));
            break;
        case ButtonPicture::Play:
            p.setBrush(green);
            p.setPen(QPen(green.darker(130), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolygon(QPolygonF({QPointF(12, 8), QPointF(40, 24), QPointF(12, 40)}));
            break;
        case ButtonPicture::Pause:
            p.setBrush(grey);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(11, 8, 9, 32), 2, 2);
            p.drawRoundedRect(QRectF(28, 8, 9, 32), 2, 2);
            break;
        case ButtonPicture::Record:
            p.setBrush(red);
            p.setPen(QPen(red.darker(130), 2));
            p.drawEllipse(QRectF(9, 9, 30, 30));
            break;
    }
}

}  // namespace

QFont velmoraFont(int pixelSize, bool bold) {
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The background only shows the Window colour because auto-fill is on; without it the parent or
// the style paints it.
void applyWindowLook(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, kWindowBackground);
    palette.setColor(QPalette::WindowText, QColor(32, 32, 32));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // The program's font is the application's: every control without a font of its
    // own shows it, also in windows the program did not make (message boxes, file
    // dialogs).
    if (QApplication::font() != velmoraFont())
        QApplication::setFont(velmoraFont());
    window->setFont(velmoraFont());
    useProgramStyle();
    // Called for every window, but installKeyboardPaths installs its filter only once per run.
    installKeyboardPaths();
}

// Centres the whole frame, title bar included, on the screen's available area, which leaves out
// task bars. A window with no screen yet falls back to the primary screen; with none at all it
// stays where it is.
void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Plain text, so a text from the table is never read as markup. The label is only moved: its size
// comes from the set*Text helpers.
QLabel* makeLabel(QWidget* parent, const char* name, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    return label;
}

QLabel* makeSoftwareCodeLabel(QWidget* parent, int left, int top) {
    QLabel* label = makeLabel(parent, "L_SW_Code", left, top);
    label->setFont(velmoraFont(32));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTitleGrey);
    label->setPalette(palette);
    return label;
}

QLabel* makeGreyBoldLabel(QWidget* parent, const char* name, int left, int top) {
    QLabel* label = makeLabel(parent, name, left, top);
    label->setFont(velmoraFont(11, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kTitleGrey);
    label->setPalette(palette);
    return label;
}

namespace {

// A label is named by what it shows: without a name of its own, assistive tools read
// its text (the plain text of a link) and are told whenever the text changes, however
// it is changed. A name given to a label by hand would stay behind when its text
// changes (figures, counts, the configuration's name), so it is dropped here, where
// labels get their texts.
void nameByShownText(QLabel* label) {
    if (!label->accessibleName().isEmpty())
        label->setAccessibleName(QString());
}

}  // namespace

// The label is nameless after this, so its new text names it. adjustSize is needed because these
// labels sit outside any layout, and a longer text would otherwise be cut off at the old width.
void setLabelText(QLabel* label, const QString& text) {
    nameByShownText(label);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->adjustSize();
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    return box;
}

void setCheckBoxText(QCheckBox* box, const QString& text) {
    box->setText(text);
    box->adjustSize();
}

// All three parts are HTML-escaped, so a text "A&B" shows as written and a quote in href cannot
// end the attribute. An empty style gives no style attribute at all, as in <a href="x">t</a>.
QString linkMarkup(const QString& href, const QString& text, const QString& style) {
    const QString styleAttribute =
        style.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(style.toHtmlEscaped());
    return QStringLiteral("<a href=\"%1\"%2>%3</a>")
        .arg(href.toHtmlEscaped(), styleAttribute, text.toHtmlEscaped());
}

void setLinkText(QLabel* label, const QString& href, const QString& text, const QString& style) {
    nameByShownText(label);
    label->setTextFormat(Qt::RichText);
    label->setText(linkMarkup(href, text, style));
    label->adjustSize();
}

namespace {

constexpr const char* kNamedByHint = "velmoraNamedByHint";

}  // namespace

// The name follows the hint only when nameByHint was called earlier, because the property is read
// at each call.
void setHint(QWidget* control, const QString& text) {
    if (control->property(kNamedByHint).toBool())
        control->setAccessibleName(text);
    if (!Qt::mightBeRichText(text)) {
        control->setToolTip(text);
        return;
    }
    // Kept on one line with its blanks, as a plain hint is shown.
    control->setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped()));
}

void nameByHint(QWidget* control) {
    control->setProperty(kNamedByHint, true);
}

// For example, the caption " Address: " gives the parts the names "Address 1", "Address 2" and so
// on, in the order given.
void nameParts(const QString& caption, std::initializer_list<QWidget*> parts) {
    QString name = caption.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    int number = 0;
    for (QWidget* part : parts)
        part->setAccessibleName(name + QLatin1Char(' ') + QString::number(++number));
}

// The role decides first: Hint and Name never touch the shown text. For any other role a label, a
// check box or another button gets the text, in that order. Any other control gets nothing.
void showTexts(const TextTable& table, std::initializer_list<ControlText> texts) {
    for (const ControlText& shown : texts) {
        const QString text = QString::fromStdString(table[shown.number]);
        if (shown.role == ControlText::Hint)
            setHint(shown.control, text);
        else if (shown.role == ControlText::Name)
            shown.control->setAccessibleName(text);
        else if (auto* label = qobject_cast<QLabel*>(shown.control))
            setLabelText(label, text);
        else if (auto* box = qobject_cast<QCheckBox*>(shown.control))
            setCheckBoxText(box, text);
        else if (auto* button = qobject_cast<QAbstractButton*>(shown.control))
            button->setText(text);
    }
}

// Each picture is drawn once per run: most windows repeat OK, Cancel and the like.
// The pictures go with the application (they cannot outlive it).
QIcon buttonIcon(ButtonPicture picture) {
    // The hash lives on the heap and is deleted by a post routine when the QApplication is
    // destroyed; a plain static hash would destroy its icons only after the application is gone.
    // The key is the picture's enum value.
    static QHash<int, QIcon>* drawn = nullptr;
    if (!drawn) {
        drawn = new QHash<int, QIcon>;
        qAddPostRoutine([] {
            delete drawn;
            drawn = nullptr;
        });
    }
    const int key = static_cast<int>(picture);
    if (const auto found = drawn->constFind(key); found != drawn->constEnd())
        return *found;
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPicture(painter, picture);
    painter.end();
    // insert returns the stored entry, so the first caller gets the same icon that later callers
    // find.
    return *drawn->insert(key, QIcon(pixmap));
}

QPushButton* makeButton(QWidget* parent, const char* name, ButtonPicture picture, const QRect& geometry) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setIcon(buttonIcon(picture));
    // The icon side is the button height less 10, held between 12 and 24: a height of 30 gives 20,
    // 40 gives 24, and 18 gives 12.
    const int side = std::max(12, std::min(24, geometry.height() - 10));
    button->setIconSize(QSize(side, side));
    button->setProperty("align", QStringLiteral("left"));
    // StrongFocus lets the button take the focus both by Tab and by a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QPushButton* makeIconButton(QWidget* parent, const char* name, ButtonPicture picture, const QRect& geometry) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setIcon(buttonIcon(picture));
    // The icon fills the button, less 7 pixels on each side: a 40 by 40 button gets a 26 by 26
    // icon. The button shows no text, so nameByHint makes its hint its accessible name.
    button->setIconSize(QSize(geometry.width() - 14, geometry.height() - 14));
    nameByHint(button);
    return button;
}

}  // namespace velmora
