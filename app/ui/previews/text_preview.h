#pragma once

#include "ui/theme/qov_theme.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class HttpClient;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class SafeTextBrowser;

/// Shows a text file of the server: fetched from its address over HTTP (at most a little more
/// than 20 MiB), decoded as UTF-8 with malformed bytes replaced, in a fixed-width font with
/// controls for the size and line wrapping.
class TextPreview final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr int kMinFontSize = 10;
    static constexpr int kMaxFontSize = 28;
    static constexpr int kInitialFontSize = 14;
    /// Markdown files up to this size are shown rendered; larger ones as their source.
    static constexpr qint64 kMaxRenderedBytes = 1024 * 1024;

    /// Yields the file's address; an empty text when nobody is logged in.
    using Resolver = std::function<QCoro::Task<QString>()>;

    TextPreview(QString name, Resolver resolver, const QovTheme &theme, QWidget *parent = nullptr);
    ~TextPreview() override;

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool hasText() const { return m_hasText; }
    /// The text shown (for tests; it copies the whole document).
    QString text() const;
    int fontSize() const { return m_fontSize; }
    bool wraps() const { return m_wrap; }
    QPlainTextEdit *view() const { return m_view; }
    QToolButton *toolButton(const QString &toolTip) const;

    /// Loads again; a load still running is dropped, so the last one started is what shows.
    void reload();
    void setFontSize(int size);
    void setWrap(bool on);
    /// A markdown file (".md", ".markdown") shows rendered until switched to its source.
    bool isMarkdown() const { return m_markdown; }
    bool showsRendered() const;
    void setRendered(bool on);
    SafeTextBrowser *renderedView() const { return m_rendered; }

    /// The font family of the text: Consolas on Windows, the system's fixed-width font elsewhere.
    static QString fixedFamily();

signals:
    void closeRequested();
    /// The last byte of the body was read (or the reading was cut at the limit).
    void bodyRead(qint64 bytes);
    /// A load ended: the text, or an error, is on the screen.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> load(int generation);
    void finishWithError(const QString &message);
    void showText(QString text);
    void applyFont();
    void sync();
    QWidget *buildToolbar();
    QWidget *buildErrorPage();

    QString m_name;
    Resolver m_resolver;
    QovTheme m_theme;
    bool m_started = false;
    int m_generation = 0;
    QPointer<HttpClient> m_client;

    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_hasText = false;
    int m_fontSize = kInitialFontSize;
    bool m_wrap = true;
    bool m_markdown = false;
    bool m_renderWanted = true;
    bool m_renderable = false; ///< the text is small enough to be rendered

    QStackedWidget *m_pages = nullptr;
    QPlainTextEdit *m_view = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_sizeLabel = nullptr;
    QToolButton *m_smaller = nullptr;
    QToolButton *m_larger = nullptr;
    QToolButton *m_wrapButton = nullptr;
    QToolButton *m_sourceButton = nullptr;
    SafeTextBrowser *m_rendered = nullptr;
};
