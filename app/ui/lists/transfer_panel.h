#pragma once

#include "platform/reveal_file.h"
#include "ui/theme/qov_theme.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class TransferListModel;
class TransferManager;
class TransferRowDelegate;
enum class TransferAction;

/// The compact card over the bottom-right corner of the file browser: a header that sums up the
/// queue and toggles the list, the unfinished tasks and the latest successes, and a link to the
/// transfer page. Hidden while the queue is empty; follows the manager while it is shown.
class TransferPanel final : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kWidth = 360;
    /// The task list's limit; it scrolls beyond.
    static constexpr int kBodyMaxHeight = 330;

    /// `onOpenAll` switches the home page to its transfer section.
    TransferPanel(TransferManager *manager, const QovTheme &theme, std::function<void()> onOpenAll,
                  QWidget *parent = nullptr);

    std::function<void(const QString &)> revealFile = &RevealFile::reveal;

    TransferManager *manager() const { return m_manager; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggleExpanded() { setExpanded(!m_expanded); }
    /// Re-reads the manager: shows or hides itself, the header, the body.
    void sync();
    /// Puts the card at the bottom-right corner of its parent, 16 pixels in.
    void placeInParent();

    QString titleText() const;
    QString headerIconName() const { return m_iconName; }
    bool bodyShown() const;
    QListView *list() const { return m_list; }
    TransferListModel *model() const { return m_model; }
    TransferRowDelegate *delegate() const { return m_delegate; }
    QPushButton *openAllLink() const { return m_openAll; }
    QWidget *header() const { return m_header; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const QString &taskId, TransferAction action);

    QPointer<TransferManager> m_manager;
    QovTheme m_theme;
    std::function<void()> m_onOpenAll;
    bool m_expanded = false;
    QMetaObject::Connection m_subscription;
    QString m_iconName;

    QWidget *m_header = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_speed = nullptr;
    QLabel *m_chevron = nullptr;
    QWidget *m_body = nullptr;
    QListView *m_list = nullptr;
    TransferListModel *m_model = nullptr;
    TransferRowDelegate *m_delegate = nullptr;
    QPushButton *m_openAll = nullptr;
};
