/*
 * Builds a plain widget that shows the program's title and version, centred on a light background.
 */
#include "views/placeholder_view.h"

#include "version.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderView::PlaceholderView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderView"));
    // Without auto-fill, the palette's Window colour would not paint the background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF5, 0xF7, 0xFB));
    setPalette(palette);

    auto *title = new QLabel(QStringLiteral("Nuvra网盘"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(28);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #2F6BFE;"));
    title->setAlignment(Qt::AlignCenter);

    // The version text comes from the QOV_VERSION macro in version.h.
    auto *subtitle = new QLabel(QStringLiteral("v%1").arg(QStringLiteral(QOV_VERSION)), this);
    subtitle->setStyleSheet(QStringLiteral("color: #8A94A6;"));
    subtitle->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    // The equal stretches above and below keep the two labels centred vertically.
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addStretch(1);
}
