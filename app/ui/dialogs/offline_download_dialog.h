#pragma once

#include "ui/dialogs/qov_dialog.h"

#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;

/// "离线下载": links the server downloads into the open folder, one per line, and the tool it
/// uses from those it offers.
class OfflineDownloadDialog final : public QovDialog
{
    Q_OBJECT

public:
    struct Answer
    {
        QStringList urls;
        QString tool;
    };

    OfflineDownloadDialog(const QString &folder, const QStringList &tools, const QovTheme &theme,
                          QWidget *parent = nullptr);

    /// The links and the tool once 开始下载 was pressed with valid links; none otherwise.
    std::optional<Answer> answer() const { return m_answer; }

    QPlainTextEdit *linksField() const { return m_links; }
    QComboBox *toolBox() const { return m_tool; }
    QLabel *problemLabel() const { return m_problem; }
    /// 开始下载, as if pressed.
    void start();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_links = nullptr;
    QComboBox *m_tool = nullptr;
    QLabel *m_problem = nullptr;
    std::optional<Answer> m_answer;
};
