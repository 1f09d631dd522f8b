#include "ui/widgets/elided_label.h"

#include <QTextLayout>

ElidedLabel::ElidedLabel(int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(maxLines)
{
    // One line keeps its whole text when there is room and is cut when there is not ("Ignored"
    // would lose it to a stretch beside it); more lines wrap within the width they are given.
    setSizePolicy(maxLines == 1 ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_text = text;
    setToolTip(text);
    relayout();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing()};
}

QSize ElidedLabel::sizeHint() const
{
    // A one-line label asks for its whole text; a wrapping one takes the width it is given.
    if (m_maxLines == 1)
        return {fontMetrics().horizontalAdvance(m_text) + 4, QLabel::sizeHint().height()};
    return QLabel::sizeHint();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    relayout();
}

void ElidedLabel::relayout()
{
    const int width = qMax(1, contentsRect().width());
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < m_maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last line allowed takes the rest of the text, to be cut below.
        lines << m_text.mid(line.textStart(), i == m_maxLines - 1 ? -1 : line.textLength());
    }
    layout.endLayout();
    if (!lines.isEmpty())
        lines.last() = fontMetrics().elidedText(lines.last(), Qt::ElideRight, width);
    const QString shown = lines.join(u'\n');
    if (shown != text())
        setText(shown);
}
