#pragma once

#include <QColor>
#include <QTextBrowser>

/// Shows markdown or HTML that came from the server (a folder's readme, a .md file) without
/// letting it reach anything: no picture, style sheet or file is fetched, from the network or
/// from this computer; a link opens in the web browser only when it is an http(s) address and
/// the user clicks it. Qt's rich text runs no scripts.
class SafeTextBrowser final : public QTextBrowser
{
    Q_OBJECT

public:
    explicit SafeTextBrowser(QWidget *parent = nullptr);

    /// Markdown (GitHub's dialect), or HTML when the text starts with a tag, as the web pages
    /// of the server take a folder's readme and header.
    void showNote(const QString &text);
    void showMarkdown(const QString &text);

    /// The colour of links (the markdown reader paints them in the application's own link colour).
    void setLinkColour(const QColor &colour) { m_linkColour = colour; }

    /// Whether a clicked link is opened at all: http and https addresses only.
    static bool opensLink(const QUrl &url);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void settleNewText();

    QColor m_linkColour;
};
