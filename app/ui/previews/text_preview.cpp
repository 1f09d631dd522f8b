/*
 * Fetches a text file from an address that an asynchronous resolver yields, reads its body under a
 * size cap, and shows it as plain text in a fixed-width editor or, for markdown, rendered in a
 * SafeTextBrowser. Both views sit in one stack with loading and error pages. The load coroutine
 * starts on the first show or on reload, and each run carries a generation number. The destructor
 * and reload bump that number and close the client, so a stale run returns at its next check
 * without touching the widget. Every state change ends in sync, which derives the visible page,
 * the buttons' enabled states and the tooltips from the loading, error, text and render flags.
 */
#include "ui/previews/text_preview.h"

#include "build_config.h"
#include "utils/fire_and_forget.h"
#include "models/errors.h"
#include "net/http_client.h"
#include "ui/theme/icons.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/elided_label.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>

#include "ui/previews/safe_text_browser.h"
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values must follow the order of the addWidget calls in the constructor, because sync selects
// pages by these indexes.
enum Page { LoadingPage, ErrorPage, TextPage, RenderedPage };

// Limits the reply's internal buffer to 1 MiB, so the network layer stops reading ahead until the
// loop in load drains it.
constexpr qint64 kReadBuffer = 1024 * 1024;

/// The server's message in a JSON error body; the body must be valid UTF-8.
std::optional<QString> serverMessage(const QByteArray &body)
{
    // Uses a decoder that reports errors, unlike fromUtf8, which replaces bad bytes; invalid UTF-8
    // makes this throw FormatError instead of returning.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(QCoreApplication::translate("TextPreview", "服务端响应不是有效的 UTF-8"));
    // A regular expression, not a JSON parser, compiled once. It takes the first "message" key
    // with a string value anywhere in the text, and the capture ends at the first double quote.
    // Example: {"code":403,"message":"denied"} yields denied.
    static const QRegularExpression pattern(QStringLiteral(R"re("message"\s*:\s*"([^"]*)")re"));
    const QRegularExpressionMatch match = pattern.match(text);
    // With no message key the caller shows its generic server-error text.
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// The tooltip doubles as the accessible name, and toolButton later finds buttons by this same
// text.
QToolButton *iconButton(const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setProperty("role", QStringLiteral("icon"));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// Decides markdown from the file extension alone. It then builds the themed style sheet, the
// toolbar, a 1-pixel divider and the four stacked pages in Page order.
TextPreview::TextPreview(QString name, Resolver resolver, const QovTheme &theme, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_resolver(std::move(resolver))
    , m_theme(theme)
{
    setObjectName(QStringLiteral("textPreview"));
    setAttribute(Qt::WA_StyledBackground);
    const QString lower = m_name.toLower();
    // Case-insensitive: README.MD becomes readme.md and counts as markdown, while notes.mdx does
    // not.
    m_markdown = lower.endsWith(QLatin1String(".md")) || lower.endsWith(QLatin1String(".markdown"));
    const auto c = [](const QColor &color) {
        return color.name();
    };
    // Body text takes the theme's own text colour only in dark themes; light themes use the fixed
    // dark text colour.
    const QColor textColour = theme.dark ? theme.text : QColor(QovTheme::kDarkText);
    // The placeholders %1 to %7 are filled in the order of the arg call below. %3 (the border
    // colour) also colours the divider, hovered buttons and scroll bar handles.
    setStyleSheet(QStringLiteral(R"(
QWidget#textPreview { background: %1; }
QWidget#previewToolbar { background: %2; }
QFrame#previewDivider { background: %3; border: none; }
QLabel { color: %4; }
QLabel#previewName { font-size: 14px; font-weight: 600; }
QLabel[role="muted"] { color: %5; font-size: 13px; }
QToolButton { background: transparent; border: none; border-radius: 6px; padding: 4px; }
QToolButton:hover { background: %3; }
QPlainTextEdit, QTextBrowser { background: %1; color: %6; border: none; selection-background-color: %7; }
QScrollBar:vertical { background: %1; width: 10px; margin: 0; }
QScrollBar:horizontal { background: %1; height: 10px; margin: 0; }
QScrollBar::handle { background: %3; border-radius: 4px; min-height: 32px; min-width: 32px; margin: 2px; }
QScrollBar::handle:hover { background: %5; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QPushButton#retry { background: %7; color: white; border: none; border-radius: 8px;
                    padding: 7px 20px; font-size: 14px; }
)")
                      .arg(c(theme.surface), c(theme.viewerBar), c(theme.border), c(theme.text), c(theme.mutedText),
                           c(textColour), c(theme.primary)));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("previewDivider"));
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    // Pages are added in the same order as the Page enum, which sync relies on.
    m_pages = new QStackedWidget(this);
    auto *loadingPage = new QWidget(m_pages);
    auto *loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new Spinner(32, theme.primary, loadingPage), 0, Qt::AlignHCenter);
    loadingLayout->addSpacing(12);
    auto *loadingText = new QLabel(tr("正在读取文件…"), loadingPage);
    loadingText->setProperty("role", QStringLiteral("muted"));
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_pages->addWidget(loadingPage);
    m_pages->addWidget(buildErrorPage());

    m_view = new QPlainTextEdit(m_pages);
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A scroll bar that comes and goes would change the width and have every line laid out.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Forced left-to-right, so file text keeps its layout even when the interface runs
    // right-to-left.
    m_view->setLayoutDirection(Qt::LeftToRight);
    // showText reads this margin back and copies it to each new document it creates.
    m_view->document()->setDocumentMargin(16);
    m_pages->addWidget(m_view);
    m_rendered = new SafeTextBrowser(m_pages);
    m_rendered->setFrameShape(QFrame::NoFrame);
    m_rendered->setLinkColour(theme.primary);
    //: accessible name of the formatted view of a Markdown file; %1 is the file's name
    m_rendered->setAccessibleName(tr("排版后的 %1").arg(m_name));
    m_rendered->document()->setDocumentMargin(24);
    m_pages->addWidget(m_rendered);
    layout->addWidget(m_pages, 1);

    // These run last because applyFont needs m_view, setWrap needs the wrap button from
    // buildToolbar, and sync needs every page and button.
    applyFont();
    setWrap(true);
    sync();
}

TextPreview::~TextPreview()
{
    // A load still running ends silently: its reply is aborted and it sees a newer generation.
    ++m_generation;
    // m_client is a QPointer, so it is null when no client is alive.
    if (m_client)
        m_client->close(true);
}

// Called from the constructor before m_pages exists. It only creates toolbar widgets and stores
// the button pointers that sync and setWrap use later.
QWidget *TextPreview::buildToolbar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("previewToolbar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(42);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(4);
    auto *name = new ElidedLabel(bar);
    name->setObjectName(QStringLiteral("previewName"));
    name->setTextFormat(Qt::PlainText);
    name->setFullText(m_name);
    row->addWidget(name, 0);
    row->addStretch(1);

    const QColor iconColour = m_theme.viewerIcon;
    m_smaller = iconButton(tr("缩小字号"), bar);
    m_smaller->setIcon(Icons::icon(QStringLiteral("text_decrease"), iconColour, 20));
    // Steps of 2 pixels. setFontSize clamps to 10..28, so at 10 a press changes nothing, and sync
    // also disables this button there.
    connect(m_smaller, &QToolButton::clicked, this, [this] { setFontSize(m_fontSize - 2); });
    row->addWidget(m_smaller);
    m_sizeLabel = new QLabel(bar);
    m_sizeLabel->setProperty("role", QStringLiteral("muted"));
    m_sizeLabel->setMinimumWidth(22);
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_sizeLabel);
    m_larger = iconButton(tr("放大字号"), bar);
    m_larger->setIcon(Icons::icon(QStringLiteral("text_increase"), iconColour, 20));
    connect(m_larger, &QToolButton::clicked, this, [this] { setFontSize(m_fontSize + 2); });
    row->addWidget(m_larger);
    //: tooltip: show a Markdown file as plain text
    m_sourceButton = iconButton(tr("显示源代码"), bar);
    m_sourceButton->setIcon(Icons::icon(QStringLiteral("article"), iconColour, 20));
    m_sourceButton->setObjectName(QStringLiteral("qovSourceToggle"));
    m_sourceButton->setCheckable(true);
    // Only markdown files ever show the source toggle.
    m_sourceButton->setVisible(m_markdown);
    // Flips only the wish to render. showsRendered still requires markdown text within
    // kMaxRenderedBytes.
    connect(m_sourceButton, &QToolButton::clicked, this, [this] { setRendered(!m_renderWanted); });
    row->addWidget(m_sourceButton);
    // Starts without text or icon; setWrap, which the constructor calls afterwards, sets both.
    m_wrapButton = iconButton(QString(), bar);
    connect(m_wrapButton, &QToolButton::clicked, this, [this] { setWrap(!m_wrap); });
    row->addWidget(m_wrapButton);
    //: tooltip: read the file from the server again
    auto *reloadButton = iconButton(tr("重新加载"), bar);
    reloadButton->setIcon(Icons::icon(QStringLiteral("refresh"), iconColour, 20));
    connect(reloadButton, &QToolButton::clicked, this, &TextPreview::reload);
    row->addWidget(reloadButton);
    //: tooltip of the text preview's close button
    auto *closeButton = iconButton(tr("关闭"), bar);
    closeButton->setIcon(Icons::icon(QStringLiteral("close"), iconColour, 20));
    connect(closeButton, &QToolButton::clicked, this, &TextPreview::closeRequested);
    row->addWidget(closeButton);
    return bar;
}

// Runs after m_pages exists, since m_pages is its parent.
QWidget *TextPreview::buildErrorPage()
{
    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), QColor(QovTheme::kDanger), 40));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_errorText = new QLabel(page);
    m_errorText->setProperty("role", QStringLiteral("muted"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    // Plain text, so a server's message is shown as written, without its markup being interpreted.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_errorText);
    column->addSpacing(16);
    //: button under the error of a text preview: read the file again
    auto *retry = new QPushButton(tr("重试"), page);
    retry->setObjectName(QStringLiteral("retry"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &TextPreview::reload);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QString TextPreview::fixedFamily()
{
    // kWindowsBuild is a build-time constant; other platforms use whatever family the system
    // reports as its fixed-width font.
    if (kWindowsBuild)
        return QStringLiteral("Consolas");
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString TextPreview::text() const
{
    // Empty before the first successful load. After an error that follows a successful load,
    // m_hasText stays true and the old text is returned.
    return m_hasText ? m_view->toPlainText() : QString();
}

QToolButton *TextPreview::toolButton(const QString &toolTip) const
{
    // Matches the exact tooltip and returns the first match in findChildren order, or null. The
    // wrap and source buttons change their tooltips with their state, so the text to search for
    // depends on that state.
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->toolTip() == toolTip)
            return button;
    }
    return nullptr;
}

void TextPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load. reload also sets m_started, so a reload before the first
    // show keeps the show from starting a second load.
    if (!m_started) {
        m_started = true;
        fireAndForget(load(m_generation));
    }
}

void TextPreview::reload()
{
    m_started = true;
    ++m_generation;
    // The earlier load's answer would arrive after this one's intent: drop it.
    if (m_client)
        m_client->close(true);
    fireAndForget(load(m_generation));
}

void TextPreview::setFontSize(int size)
{
    // Example: 30 clamps to 28; if the size is already 28, the method returns without relaying out
    // the text.
    const int bounded = qBound(kMinFontSize, size, kMaxFontSize);
    if (bounded == m_fontSize)
        return;
    m_fontSize = bounded;
    applyFont();
    sync();
}

void TextPreview::setWrap(bool on)
{
    m_wrap = on;
    // WidgetWidth wraps at the viewport edge; NoWrap leaves long lines to the horizontal scroll
    // bar.
    m_view->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The icon is coloured primary while wrapping and muted otherwise, so the button itself shows
    // the state.
    const QColor colour = on ? m_theme.primary : m_theme.mutedText;
    m_wrapButton->setIcon(Icons::icon(on ? QStringLiteral("wrap_text") : QStringLiteral("short_text"), colour, 20));
    //: tooltip of the wrap button while long lines wrap: pressing it stops that
    QString tip = tr("不换行");
    if (!on) {
        //: tooltip of the wrap button while long lines do not wrap: pressing it wraps them
        tip = tr("自动换行");
    }
    m_wrapButton->setToolTip(tip);
    m_wrapButton->setAccessibleName(tip);
}

void TextPreview::applyFont()
{
    QFont font(fixedFamily());
    font.setStyleHint(QFont::Monospace);
    // The size is set in pixels, so the number in the size label is the font's pixel size.
    font.setPixelSize(m_fontSize);
    // Set on both the document and the widget. showText calls this again after swapping in a new
    // document, which starts with its own default font.
    m_view->document()->setDefaultFont(font);
    m_view->setFont(font);
}

void TextPreview::sync()
{
    m_sizeLabel->setText(QString::number(m_fontSize));
    // The smaller button is disabled at the minimum and before any text has loaded; the larger
    // button only at the maximum.
    m_smaller->setEnabled(m_hasText && m_fontSize > kMinFontSize);
    m_larger->setEnabled(m_fontSize < kMaxFontSize);
    // Loading takes priority over an error, and an error over content, so a reload hides the old
    // error or text behind the spinner.
    if (m_loading)
        m_pages->setCurrentIndex(LoadingPage);
    else if (m_error)
        m_pages->setCurrentIndex(ErrorPage);
    else
        m_pages->setCurrentIndex(showsRendered() ? RenderedPage : TextPage);
    // Clears the label when there is no error.
    m_errorText->setText(m_error.value_or(QString()));
    // Usable only for markdown small enough to render; for larger files the source is the only
    // view.
    m_sourceButton->setEnabled(m_hasText && m_renderable);
    // Checked means the source is on screen, which includes markdown that could not be rendered.
    m_sourceButton->setChecked(!showsRendered());
    //: tooltip: show a Markdown file as plain text
    QString sourceTip = tr("显示源代码");
    if (!showsRendered()) {
        //: tooltip: show a Markdown file formatted
        sourceTip = tr("显示排版");
    }
    m_sourceButton->setToolTip(sourceTip);
    m_sourceButton->setAccessibleName(sourceTip);
}

bool TextPreview::showsRendered() const
{
    // All three flags must hold. m_renderWanted starts true, so markdown opens rendered.
    return m_markdown && m_renderable && m_renderWanted;
}

void TextPreview::setRendered(bool on)
{
    m_renderWanted = on;
    sync();
}

// Leaves m_hasText and the old document as they are. Clearing m_loading lets sync switch to the
// error page.
void TextPreview::finishWithError(const QString &message)
{
    m_error = message;
    m_loading = false;
    sync();
    emit loadFinished();
}

void TextPreview::showText(QString text)
{
    // A fresh document goes into the view while it is empty and is filled in one edit block:
    // the plain-text layout then only marks the lines, and lays out what is on the screen. (A
    // filled document handed to the view would get a layout object for each of its lines.)
    // The view gets its final size first, for the same reason: a hidden page has a stale one.
    m_pages->setCurrentIndex(TextPage);
    m_view->setGeometry(m_pages->contentsRect());
    // Parented to the view, so the document is freed with the view if it is never replaced.
    auto *document = new QTextDocument(m_view);
    document->setUndoRedoEnabled(false);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDocumentMargin(m_view->document()->documentMargin());
    // The editor frees the document it made itself; earlier ones of ours go here.
    const QPointer<QTextDocument> previous = m_view->document();
    m_view->setDocument(document);
    if (previous && previous != document)
        previous->deleteLater();
    // The new document starts with Qt's default font, so the fixed-width font is applied again.
    applyFont();

    // size() counts UTF-16 code units. An ASCII file of exactly 1,048,576 characters still
    // renders; with one more it shows as source only.
    m_renderable = m_markdown && text.size() <= kMaxRenderedBytes;
    if (m_renderable)
        m_rendered->showMarkdown(text);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // Frees the string's buffer right away, since the document now holds its own copy.
    text.clear();
    // Opens the view at the top of the file.
    m_view->moveCursor(QTextCursor::Start);

    m_hasText = true;
    m_loading = false;
    sync();
    emit loadFinished();
}

// Runs as a detached coroutine. Between awaits the widget may be destroyed or a newer load may
// start, so after each co_await it checks current() before touching members.
QCoro::Task<> TextPreview::load(int generation)
{
    const QPointer<TextPreview> self(this);
    // Example: a run started at generation 3. A reload raises m_generation to 4, and this run
    // returns at its next check. A destroyed widget makes self null with the same effect.
    const auto current = [self, generation] {
        return self && self->m_generation == generation;
    };
    // Set before the first await, so the spinner shows at once and any earlier error is cleared.
    m_loading = true;
    m_error.reset();
    sync();
    // Kept here: the coroutine must not depend on members that a closed panel has freed.
    const Resolver resolver = m_resolver;
    try {
        const QString address = co_await resolver();
        if (!current())
            co_return;
        // The resolver yields an empty address when nobody is logged in. This is reported as an
        // error without any request being made.
        if (address.isEmpty()) {
            finishWithError(tr("没有可用的文件地址"));
            co_return;
        }

        const std::unique_ptr<HttpClient, DeleteLater> client(new HttpClient);
        // Stored so that reload and the destructor can close this client while it runs;
        // DeleteLater hands it to the event loop when the scope ends.
        m_client = client.get();
        const QNetworkRequest request{QUrl(address)};
        ReplyPtr reply = client->start("GET", request, QByteArray());
        reply->setReadBufferSize(kReadBuffer);
        const ReplyLimits limits{std::chrono::seconds(20), std::chrono::seconds(60), std::chrono::seconds(60)};
        // The watch receives the three time limits, hears of body progress below, and is consulted
        // by throwIfNoAnswer after the loop.
        auto *watch = new ReplyWatch(reply.get(), limits);

        QByteArray body;
        bool headSeen = false;
        bool json = false;
        bool cut = false;
        // Drains what is already buffered first, and awaits only when nothing is buffered and the
        // reply is still running. Memory stays at the body plus one read buffer.
        while (true) {
            QByteArray part = reply->readAll();
            if (part.isEmpty() && !reply->isFinished()) {
                part = co_await qCoro(reply.get()).readAll();
                if (!current())
                    co_return;
            }
            // The status is examined once, on the first pass after the headers have arrived.
            if (!headSeen && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
                headSeen = true;
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                // A JSON content type marks the server's own answer whatever the status. Its body
                // is read in full and parsed for a message after the loop.
                json = reply->rawHeader("Content-Type").toLower().contains("json");
                // An error page (a reverse proxy's, or OpenList's for a refused file) is not
                // the file's content.
                if (!json && (status < 200 || status > 299)) {
                    // A reply with an error status is torn down when it is released.
                    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
                        reply->abort();
                    //: %1 is the HTTP status the server answered with
                    finishWithError(tr("读取失败：HTTP %1").arg(status));
                    co_return;
                }
            }
            if (!part.isEmpty()) {
                watch->bodyProgress();
                body.append(part);
            }
            // Over the cap, reading stops, the reply is aborted and the body read so far is kept.
            // The cap is 20,971,520 bytes, and the check follows the append, so the body can
            // exceed it by up to one read.
            if (body.size() > kMaxBytes) {
                cut = true;
                if (reply->isRunning())
                    reply->abort();
                break;
            }
            // Done only when the reply has finished and its buffer is empty; a finished reply can
            // still hold unread bytes.
            if (reply->isFinished() && reply->bytesAvailable() == 0)
                break;
        }
        // A cut body skips these checks, because the abort leaves an error on the reply that does
        // not mean the file failed.
        if (!cut) {
            HttpClient::throwIfNoAnswer(reply.get(), watch);
            // A body cut short by the network is not the file.
            if (!json && reply->error() != QNetworkReply::NoError)
                throw TransportError(reply->errorString());
        }
        // Emitted before decoding, for a cut body too, with the number of bytes actually kept.
        emit bodyRead(body.size());

        // A JSON answer is never shown as file content, even with status 200.
        if (json) {
            const std::optional<QString> message = serverMessage(body);
            //: %1 is the server's own message
            finishWithError(message ? tr("服务端返回错误：%1").arg(*message) : tr("服务端返回错误"));
            co_return;
        }
        // fromUtf8 replaces malformed sequences instead of failing.
        QString text = QString::fromUtf8(body);
        // Released before showText, so the raw bytes and the document's copy are not both held.
        body = QByteArray();
        showText(std::move(text));
    } catch (const std::exception &error) {
        // A stale run stays silent; only the current run reports an error.
        if (current()) {
            //: %1 says why
            finishWithError(tr("读取失败：%1").arg(errorText(error)));
        }
    }
}
