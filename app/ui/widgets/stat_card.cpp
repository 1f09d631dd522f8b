/*
 * Builds a card with a muted caption over a row that holds a large bold number and a muted short
 * text, both aligned to the bottom. setValues fills in and colours the number and text, and the
 * getters read the labels back.
 */
#include "ui/widgets/stat_card.h"

#include "ui/widgets/page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

StatCard::StatCard(const QString &label, QWidget *parent)
    : QFrame(parent)
{
    // The dynamic property lets a style sheet select this frame as a stat card.
    setProperty("role", QStringLiteral("stat"));
    setMinimumHeight(86);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    layout->addWidget(PageParts::label(label, 12, this, QStringLiteral("muted")));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_number = PageParts::label(QStringLiteral("0"), 26, this, {}, 700);
    m_short = PageParts::label(QString(), 12, this, QStringLiteral("muted"));
    row->addWidget(m_number, 0, Qt::AlignBottom);
    row->addWidget(m_short, 1, Qt::AlignBottom);
    layout->addLayout(row);
}

void StatCard::setValues(int number, const QString &shortText, const QColor &colour)
{
    m_number->setText(QString::number(number));
    // Only the number takes the colour, written as #rrggbb; the caption and short text keep their
    // muted role.
    m_number->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    m_short->setText(shortText);
}

QString StatCard::numberText() const
{
    return m_number->text();
}

QString StatCard::shortText() const
{
    return m_short->text();
}
