#include "ui/dialogs/conflict_dialog.h"

#include "utils/format.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConflictDialog::ConflictDialog(const ConflictQuestion &question, const QovTheme &theme, QWidget *parent,
                               const ConflictPictures &pictures)
    : QovDialog(question.isDir ? tr("跳过或保留两者") : tr("替换或跳过文件"), theme, parent)
{
    const QString folder = question.targetFolder.isEmpty() ? QStringLiteral("/") : question.targetFolder;
    addText(tr("目标文件夹“%1”中已有名为“%2”的项目。").arg(folder, question.name));
    //: the item being copied or uploaded; %1 is its size and time
    const QString newSide = tr("新的：%1").arg(sideText(question.newSize, question.newModified));
    //: the item already in the target folder; %1 is its size and time
    const QString oldSide = tr("已有：%1").arg(sideText(question.oldSize, question.oldModified));
    //: screen-reader name of the new item's picture
    m_newPicture = addSide(newSide, tr("新的文件的缩略图"));
    //: screen-reader name of the existing item's picture
    m_oldPicture = addSide(oldSide, tr("已有文件的缩略图"));
    setPicture(false, pictures.newSide);
    setPicture(true, pictures.oldSide);
    if (question.remaining > 0) {
        m_forAll = new QCheckBox(tr("为之后的 %n 个冲突执行相同操作", nullptr, question.remaining), this);
        m_forAll->setAccessibleName(m_forAll->text());
        m_forAll->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(theme.text.name()));
        body()->addWidget(m_forAll);
    }
    //: button
    connect(addButton(tr("取消"), ButtonKind::Plain), &QPushButton::clicked, this, &QDialog::reject);
    //: button: leave the existing item, do not copy this one
    connect(addButton(tr("跳过"), ButtonKind::Plain), &QPushButton::clicked, this,
            [this] { choose(ConflictChoice::Skip); });
    // A folder is never replaced whole (nor a file by a folder or the other way round).
    if (!question.isDir) {
        //: button: overwrite the existing file
        connect(addButton(tr("替换"), ButtonKind::Plain), &QPushButton::clicked, this,
                [this] { choose(ConflictChoice::Replace); });
    }
    //: button: keep the existing item and add this one under a new name
    QPushButton *both = addButton(tr("保留两者"), ButtonKind::Primary);
    connect(both, &QPushButton::clicked, this, [this] { choose(ConflictChoice::KeepBoth); });
    both->setFocus(); // the choice that loses nothing
}

QLabel *ConflictDialog::addSide(const QString &text, const QString &pictureName)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *image = new QLabel(row);
    image->setFixedSize(kPictureSize, kPictureSize);
    image->setAlignment(Qt::AlignCenter);
    image->setAccessibleName(pictureName);
    image->hide();
    layout->addWidget(image);
    auto *label = new QLabel(text, row); // as addText(text, true) makes it
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setProperty("role", QStringLiteral("dialogSmall"));
    layout->addWidget(label, 1);
    body()->addWidget(row);
    return image;
}

void ConflictDialog::setPicture(bool oldSide, const QPixmap &picture)
{
    pictureLabel(oldSide)->setPixmap(picture);
    const bool any = !m_newPicture->pixmap().isNull() || !m_oldPicture->pixmap().isNull();
    m_newPicture->setVisible(any);
    m_oldPicture->setVisible(any);
}

QString ConflictDialog::sideText(qint64 size, const QString &modified)
{
    QStringList parts;
    //: in place of a size the server did not give
    parts << (size < 0 ? tr("大小未知") : formatSize(size));
    const QString time = formatTime(modified);
    if (!modified.isEmpty() && time != u"-")
        parts << time;
    return parts.join(QStringLiteral(" · "));
}

void ConflictDialog::choose(ConflictChoice choice)
{
    m_answer = ConflictAnswer{choice, m_forAll && m_forAll->isChecked()};
    accept();
}

std::optional<ConflictAnswer> askConflict(QWidget *parent, const QovTheme &theme, const ConflictQuestion &question,
                                          const ConflictPictures &pictures)
{
    return answerOf(new ConflictDialog(question, theme, parent, pictures));
}

QPixmap localPicture(const QString &path, qreal devicePixelRatio)
{
    constexpr qint64 kLargest = 64LL * 1024 * 1024; // a glance, not a long decode
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kLargest)
        return {};
    QImageReader reader(path);
    if (!reader.canRead())
        return {};
    reader.setAutoTransform(true);
    const int side = int(ConflictDialog::kPictureSize * devicePixelRatio);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > side || full.height() > side))
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
