#pragma once

#include "ui/dialogs/qov_dialog.h"
#include "utils/name_conflicts.h"

#include <QPixmap>

#include <optional>

class QCheckBox;
class QLabel;

/// Pictures of the two sides, shown beside their sizes when not null.
struct ConflictPictures
{
    QPixmap newSide;
    QPixmap oldSide;
};

/// "替换或跳过文件": the target folder already holds the name. Shows both sides, offers
/// 替换 / 跳过 / 保留两者, and "apply to all" when more conflicts follow; 取消 (or Esc) stops
/// the whole operation before anything changed.
class ConflictDialog final : public QovDialog
{
    Q_OBJECT

public:
    ConflictDialog(const ConflictQuestion &question, const QovTheme &theme, QWidget *parent = nullptr,
                   const ConflictPictures &pictures = {});

    /// The answer once a choice was clicked; none after 取消 or dismissing.
    std::optional<ConflictAnswer> answer() const { return m_answer; }
    QCheckBox *forAllBox() const { return m_forAll; }
    /// The pictures of the new and the existing side; a thumbnail that arrives later is put in
    /// with setPicture(). Once either side has one, both keep the room, so the texts align.
    QLabel *pictureLabel(bool oldSide) const { return oldSide ? m_oldPicture : m_newPicture; }
    void setPicture(bool oldSide, const QPixmap &picture);

    static constexpr int kPictureSize = 64;

    /// "12.0 KB · 2026-11-24 10:31" for one side ("大小未知" when unknown).
    static QString sideText(qint64 size, const QString &modified);

private:
    void choose(ConflictChoice choice);
    /// "新的：…" or "已有：…" with its picture in front (hidden while there is none).
    QLabel *addSide(const QString &text, const QString &pictureName);

    QCheckBox *m_forAll = nullptr;
    QLabel *m_newPicture = nullptr;
    QLabel *m_oldPicture = nullptr;
    std::optional<ConflictAnswer> m_answer;
};

/// Asks one conflict question; none when the user cancelled.
std::optional<ConflictAnswer> askConflict(QWidget *parent, const QovTheme &theme, const ConflictQuestion &question,
                                          const ConflictPictures &pictures = {});

/// A local picture file at the dialog's picture size; null when it is not a picture this
/// program reads (or is too large to read for a glance).
QPixmap localPicture(const QString &path, qreal devicePixelRatio);
