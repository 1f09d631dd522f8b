#pragma once

#include "ui/theme/qov_theme.h"

#include <QWidget>

class QToolButton;
class SafeTextBrowser;

/// A folder's header (over the list) or readme (under it) as the administrator wrote it: a
/// title row whose button folds the text away, and the text rendered safely. Hidden while the
/// folder has none.
class FolderNote final : public QWidget
{
    Q_OBJECT

public:
    enum class Place { Header, Readme };

    FolderNote(Place place, const QovTheme &theme, QWidget *parent = nullptr);

    /// Shows `text` (markdown or HTML); an empty text hides the note.
    void setNote(const QString &text);
    const QString &note() const { return m_note; }
    /// Folded notes show their title row alone; the choice holds from folder to folder.
    void setFolded(bool folded);
    bool folded() const { return m_folded; }

    SafeTextBrowser *view() const { return m_view; }
    QToolButton *toggle() const { return m_toggle; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    Place m_place;
    QovTheme m_theme;
    QString m_note;
    bool m_folded = false;
    QToolButton *m_toggle = nullptr;
    SafeTextBrowser *m_view = nullptr;
};
