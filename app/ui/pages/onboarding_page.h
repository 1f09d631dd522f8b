#pragma once

#include "storage/preference_store.h"
#include "ui/theme/qov_theme.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QPropertyAnimation;
class PageIndicator;

/// The four-page introduction shown once: swipe, arrow keys, "跳过", "下一步" / "开始使用".
class OnboardingPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPages = 4;
    static QString kDoneKey();

    OnboardingPage(std::shared_ptr<PreferenceStore> prefs, const QovTheme &theme, std::function<void()> onDone,
                   QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    void goToPage(int page, bool animated = true);
    /// Remembers that the introduction was seen, then hands over.
    void finish();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layoutStrip();

    std::shared_ptr<PreferenceStore> m_prefs;
    std::function<void()> m_onDone;
    QWidget *m_viewport = nullptr;
    QWidget *m_strip = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    PageIndicator *m_indicator = nullptr;
    QPushButton *m_next = nullptr;
    int m_page = 0;
    int m_pressX = -1;
};

/// Whether the introduction still has to be shown ("onboarding.done" is not true).
bool shouldShowOnboarding(const PreferenceStore *prefs);
