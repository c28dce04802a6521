/*
 * Builds a fixed-size modal dialog that shows the product's name, software code, version and
 * document code next to a picture drawn in code. The constructor lays out every widget once.
 * showEvent fills the value labels on each showing from the build constants and centres the dialog
 * only when the program opens it. The picture and the "home" link both lead to Label4Click, which
 * opens the page that homePageUrl builds from the context's workspace.
 */
#include "app/UAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <functional>

#include "app/UVelmoraeFirmWare.h"
#include "base/version.h"
#include "ui/look_qt.h"

namespace velmora {
namespace {

// The picture of the dialog, also clickable to open the maker's page.
class ClickableLabel : public QLabel {
public:
    // Plain-text format keeps any text set on the label from being read as markup.
    explicit ClickableLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    std::function<void()> onClick;

protected:
    // Acts on the release of the left button only, and does nothing while onClick is unset.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
    }
};

// Drawn at 81×81, the size of the label it fills, on a transparent ground so the corners outside
// the rounded shape show the dialog behind.
QPixmap productPicture() {
    QPixmap pixmap(81, 81);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 96, 160));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 14, 73, 53), 6, 6);
    painter.setBrush(QColor(248, 247, 237));
    painter.drawRect(QRectF(12, 24, 24, 14));
    painter.drawRect(QRectF(45, 24, 24, 14));
    painter.setPen(QPen(QColor(248, 247, 237), 3));
    painter.drawLine(QPointF(14, 52), QPointF(67, 52));
    painter.drawLine(QPointF(40, 44), QPointF(40, 60));
    return pixmap;
}

}  // namespace

TFAbout::TFAbout(AppContext& context, QWidget* parent) : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("TFAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    applyWindowLook(this);
    // The fixed size and the fixed-size window hint together keep the dialog from being resized.
    setFixedSize(406, 148);

    auto* image = new ClickableLabel(this);
    image->setObjectName(QStringLiteral("Image2"));
    image->setGeometry(32, 24, 81, 81);
    image->setScaledContents(true);
    image->setPixmap(productPicture());
    image->setCursor(Qt::PointingHandCursor);
    // The picture goes through Label4Click, as the link does, so both open the same page.
    image->onClick = [this] { Label4Click(); };
    Image2 = image;

    // Captions sit in the column at x 128 and their values at x 240; the value labels stay empty
    // until showEvent fills them.
    QLabel* label1 = makeLabel(this, "Label1", 128, 24);
    label1->setFont(velmoraFont(13, true));
    setLabelText(label1, QStringLiteral("Software Velmora "));
    Label2 = makeLabel(this, "Label2", 128, 39);
    setLabelText(makeLabel(this, "Label6", 128, 62), QStringLiteral("Software Code : "));
    Label9 = makeLabel(this, "Label9", 240, 62);
    setLabelText(makeLabel(this, "Label3", 128, 77), QStringLiteral("Version :"));
    Label10 = makeLabel(this, "Label10", 240, 77);
    setLabelText(makeLabel(this, "Label8", 128, 93), QStringLiteral("Document Code :"));
    Label12 = makeLabel(this, "Label12", 240, 93);

    Label4 = makeLabel(this, "Label4", 297, 131);
    Label4->setCursor(Qt::PointingHandCursor);
    // The link's own target is not used: the slot below ignores it and Label4Click builds the
    // address itself.
    setLinkText(Label4, QStringLiteral("home"), QStringLiteral(VELMORA_WEB_HOST),
                QStringLiteral("color:blue"));
    connect(Label4, &QLabel::linkActivated, this, [this] { Label4Click(); });

    LbButton1 = new QPushButton(QStringLiteral("OK"), this);
    LbButton1->setObjectName(QStringLiteral("LbButton1"));
    LbButton1->setGeometry(32, 115, 81, 22);
    // As the default button, OK also answers Enter.
    LbButton1->setDefault(true);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::showEvent(QShowEvent* event) {
    // These texts are set again on every showing, restores included; they come from constants, so
    // the result never changes.
    setLabelText(Label2, QStringLiteral("EtherNet/IP / CAN - Converter"));
    setLabelText(Label9, QString::fromLatin1(kSoftwareCode));
    setLabelText(Label10, QString::fromLatin1(kProgramVersion));
    setLabelText(Label12, QStringLiteral("MN80352"));
    setFixedSize(406, 148);
    QDialog::showEvent(event);
    // Only a showing started by the program recentres the dialog, so one the user moved keeps its
    // place when restored.
    if (!event->spontaneous())
        centreOnScreen(this);
}

void TFAbout::Label4Click() {
    QDesktopServices::openUrl(QUrl(homePageUrl(context_.workspace)));
}

}  // namespace velmora
