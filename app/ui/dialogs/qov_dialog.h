#pragma once

#include "ui/theme/qov_theme.h"

#include <QDialog>
#include <QPointer>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

/// A modal question in the application's look: a heading, a body and a row of buttons on the
/// right. Enter never confirms (text fields have no submit action); Esc dismisses.
class QovDialog : public QDialog
{
    Q_OBJECT

public:
    enum class ButtonKind { Plain, Primary, Danger };

    QovDialog(const QString &title, const QovTheme &theme, QWidget *parent = nullptr);

    const QovTheme &theme() const { return m_theme; }
    QLabel *heading() const { return m_heading; }
    /// The buttons in the order they were added, for tests and callers that look them up.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QPushButton *button(const QString &text) const;

    /// The stylesheet of every dialog, built from the theme.
    static QString styleSheetFor(const QovTheme &theme);

protected:
    QVBoxLayout *body() const { return m_body; }
    QPushButton *addButton(const QString &text, ButtonKind kind);
    /// A text in the body; `small` for the grey secondary line.
    QLabel *addText(const QString &text, bool small = false);
    void keyPressEvent(QKeyEvent *event) override;

private:
    QovTheme m_theme;
    QLabel *m_heading = nullptr;
    QVBoxLayout *m_body = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QList<QPushButton *> m_buttons;
};

/// Runs a question modally and returns its answer(): none when the parent went away while it
/// was open and took the dialog with it.
template<typename Dialog> auto answerOf(Dialog *created) -> decltype(created->answer())
{
    const QPointer<Dialog> dialog(created);
    dialog->exec();
    if (!dialog)
        return {};
    const auto answer = dialog->answer();
    delete dialog.data();
    return answer;
}
