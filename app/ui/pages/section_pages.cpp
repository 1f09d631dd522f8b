#include "ui/pages/section_pages.h"

#include "state/app_state.h"
#include "ui/theme/icons.h"

#include <QLabel>
#include <QVBoxLayout>

SectionPlaceholder::SectionPlaceholder(const QString &text, bool relogin, const QovTheme &theme,
                                       QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("qovSectionPlaceholder"));
    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("info"), theme.dark ? QColor(0x4A, 0x53, 0x66)
                                                                      : QColor(0xC5, 0xCB, 0xD6), 40));
    icon->setAlignment(Qt::AlignCenter);
    auto *label = new QLabel(text, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addWidget(label);
    if (relogin) {
        auto *hint = new QLabel(QStringLiteral("请退出后重新登录"), this);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("font-size: 12px; color: #8A94A6;"));
        layout->addSpacing(4);
        layout->addWidget(hint);
    }
    layout->addStretch(1);
}

QWidget *createSectionPage(HomeSection section, AppState &state, const QovTheme &theme, QWidget *parent)
{
    switch (section) {
    case HomeSection::Transfer:
        if (!state.transferManager())
            return new SectionPlaceholder(QStringLiteral("传输模块尚未就绪"), true, theme, parent);
        return new SectionPlaceholder(QStringLiteral("传输"), false, theme, parent);
    case HomeSection::Trash:
        if (!state.trashService())
            return new SectionPlaceholder(QStringLiteral("回收站尚未就绪"), true, theme, parent);
        return new SectionPlaceholder(QStringLiteral("回收站"), false, theme, parent);
    case HomeSection::Pictures: return new SectionPlaceholder(QStringLiteral("图片"), false, theme, parent);
    case HomeSection::Videos: return new SectionPlaceholder(QStringLiteral("视频"), false, theme, parent);
    case HomeSection::Docs: return new SectionPlaceholder(QStringLiteral("文档"), false, theme, parent);
    case HomeSection::Settings: return new SectionPlaceholder(QStringLiteral("设置"), false, theme, parent);
    case HomeSection::Files: break;
    }
    return nullptr;
}
