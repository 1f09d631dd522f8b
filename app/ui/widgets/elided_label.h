#pragma once

#include <QLabel>

/// A label that wraps its text over at most `maxLines` lines and ends the last one with an
/// ellipsis when the text goes on; the whole text is its tooltip.
class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(int maxLines, QWidget *parent = nullptr);
    /// One line.
    explicit ElidedLabel(QWidget *parent = nullptr)
        : ElidedLabel(1, parent)
    { }

    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    int m_maxLines;
    QString m_text;
};
