#pragma once

#include <QFrame>

class QLabel;

/// A small card: a label over a large number with a short text beside it.
class StatCard final : public QFrame
{
    Q_OBJECT

public:
    StatCard(const QString &label, QWidget *parent = nullptr);

    void setValues(int number, const QString &shortText, const QColor &colour);
    QString numberText() const;
    QString shortText() const;

private:
    QLabel *m_number = nullptr;
    QLabel *m_short = nullptr;
};
