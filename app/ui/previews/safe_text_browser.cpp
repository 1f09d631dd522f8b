#include "ui/previews/safe_text_browser.h"

#include <QDesktopServices>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

SafeTextBrowser::SafeTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
        if (opensLink(url))
            QDesktopServices::openUrl(url);
    });
}

bool SafeTextBrowser::opensLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

void SafeTextBrowser::showNote(const QString &text)
{
    if (text.trimmed().startsWith(u'<')) {
        setHtml(text);
        settleNewText();
    } else {
        showMarkdown(text);
    }
}

void SafeTextBrowser::showMarkdown(const QString &text)
{
    document()->setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    settleNewText();
}

void SafeTextBrowser::settleNewText()
{
    // A new text is read from its start, whatever was scrolled to in the last one.
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    if (!m_linkColour.isValid())
        return;
    QTextCharFormat painted;
    painted.setForeground(m_linkColour);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(painted);
        }
    }
}

QVariant SafeTextBrowser::loadResource(int type, const QUrl &)
{
    // Nothing a note names is loaded. An empty answer would make the document read a local
    // file of that name itself, so every kind gets a stand-in: no picture, no style.
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QString();
}
