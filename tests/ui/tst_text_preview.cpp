// The text preview against the test server: what it shows for texts, server errors, error pages,
// malformed bytes and big files, and its controls.

#include "api_fixture.h"
#include "models/errors.h"
#include "ui/previews/safe_text_browser.h"
#include "ui/previews/text_preview.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

using namespace qovtest;

namespace {

// Coroutine that finishes with the given text without ever suspending, standing in for a link
// resolver; a null text is the resolver saying there is no file address, which the "nobody logged
// in" row expects to be reported as such.
QCoro::Task<QString> constant(QString text)
{
    co_return text;
}

// The co_return after the throw is never reached, but it makes this a coroutine, so the
// AlistApiException is held in the task and rethrown when the preview awaits it rather than
// escaping at the call.
QCoro::Task<QString> refusal(QString message)
{
    throw AlistApiException(message);
    co_return QString();
}

} // namespace

// Drives TextPreview and SafeTextBrowser directly; every test slot gets a fresh fixture and an API
// session already logged in as admin.
class TestTextPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ApiFixture> m_fixture;
    // Released in cleanup before m_fixture, so the session goes away while the server it talks to
    // still exists.
    std::unique_ptr<AlistApi> m_api;

    /// A preview of a file of the server, shown and loaded.
    std::unique_ptr<TextPreview> previewOf(const QString &path)
    {
        // The resolver keeps a raw pointer, so a preview from here must be destroyed before
        // cleanup resets m_api; each test holds its preview in a local that ends first.
        AlistApi *api = m_api.get();
        TextPreview::Resolver resolver = [api, path] {
            return api->previewLink(path);
        };
        // The shown name is the last path segment, e.g. "/files/README.md" gives "README.md"; that
        // name is what differs between the markdown and plain cases below.
        return shown(std::move(resolver), path.section(u'/', -1));
    }

    std::unique_ptr<TextPreview> shown(TextPreview::Resolver resolver, const QString &name = QStringLiteral("a.txt"))
    {
        auto preview = std::make_unique<TextPreview>(name, std::move(resolver), QovTheme::light());
        preview->resize(800, 600);
        // The spy exists before show() so a load that completes synchronously is already recorded
        // and no wait happens; on a 20 s timeout only a warning is printed and the test's own
        // checks then fail.
        QSignalSpy finished(preview.get(), &TextPreview::loadFinished);
        preview->show();
        // A load that never waits finishes inside show().
        if (finished.isEmpty() && !finished.wait(20000))
            qWarning("the preview did not finish loading");
        return preview;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<ApiFixture>();
        m_api = m_fixture->loggedIn(QStringLiteral("admin"));
    }
    void cleanup()
    {
        m_api.reset();
        m_fixture.reset();
    }

    void showsTheText()
    {
        m_fixture->write("/files/notes.txt", "第一行\nsecond line\n");
        auto preview = previewOf("/files/notes.txt");
        QVERIFY(!preview->loading());
        QVERIFY(!preview->error());
        QCOMPARE(preview->text(), QStringLiteral("第一行\nsecond line\n"));
        QVERIFY(preview->view()->isVisible());
        QVERIFY(preview->view()->isReadOnly());
        QCOMPARE(preview->view()->font().family(), TextPreview::fixedFamily());
        // The default view uses the fixed family at 14 px, the same start value fontSizeAndWrap
        // steps from.
        QCOMPARE(preview->view()->font().pixelSize(), 14);
    }

    void markdownShowsRenderedWithItsSourceAClickAway()
    {
        m_fixture->write("/files/README.md", "# 标题\n\n- 一\n- 二\n\n`code` and [link](https://example.com)\n");
        auto preview = previewOf("/files/README.md");
        QVERIFY(preview->isMarkdown());
        QVERIFY(preview->showsRendered());
        QVERIFY(preview->renderedView()->isVisible());
        QVERIFY(!preview->view()->isVisible());
        const QString rendered = preview->renderedView()->toPlainText();
        // The rendered document keeps the heading text but drops the markdown marker, so its plain
        // text starts with "标题" and holds no '#'.
        QVERIFY2(rendered.startsWith(QStringLiteral("标题")) && !rendered.contains(u'#'), qPrintable(rendered));
        QToolButton *source = preview->toolButton(QStringLiteral("显示源代码"));
        QVERIFY(source && source->isVisible() && source->isEnabled());
        QTest::mouseClick(source, Qt::LeftButton);
        QVERIFY(preview->view()->isVisible());
        QVERIFY(preview->text().startsWith(QStringLiteral("# 标题")));
        QToolButton *back = preview->toolButton(QStringLiteral("显示排版"));
        // One toggle button serves both ways; only its label changes between "显示源代码" and "显示排版".
        QCOMPARE(back, source);
        QTest::mouseClick(back, Qt::LeftButton);
        QVERIFY(preview->renderedView()->isVisible());

        // Other texts, and markdown too large to lay out, show as they are.
        m_fixture->write("/files/plain.txt", "# not a heading\n");
        auto plain = previewOf("/files/plain.txt");
        QVERIFY(!plain->isMarkdown());
        QVERIFY(plain->view()->isVisible());
        // isVisibleTo(plain) checks visibility relative to the preview itself, so the result does
        // not hinge on the window being mapped.
        QVERIFY(!plain->findChild<QToolButton *>(QStringLiteral("qovSourceToggle"))->isVisibleTo(plain.get()));
        // Ten bytes over kMaxRenderedBytes: the file is still markdown by name, but rendering is
        // skipped and the toggle stays present yet disabled.
        m_fixture->write("/files/huge.md", QByteArray(TextPreview::kMaxRenderedBytes + 10, 'x'));
        auto huge = previewOf("/files/huge.md");
        QVERIFY(!huge->showsRendered());
        QVERIFY(huge->view()->isVisible());
        QVERIFY(!huge->findChild<QToolButton *>(QStringLiteral("qovSourceToggle"))->isEnabled());
    }

    // A real 48×32 image is put on disk; if the browser followed names it would load that file at
    // its size, so the 1×1 resource kept for the URL shows a placeholder was used instead.
    void notesFetchNothingTheyName()
    {
        // A picture beside the test, which a rendering that follows names would show at its size.
        QTemporaryDir dir;
        QImage real(48, 32, QImage::Format_RGB32);
        real.fill(Qt::red);
        const QString local = dir.filePath(QStringLiteral("local.png"));
        QVERIFY(real.save(local));
        const QUrl file = QUrl::fromLocalFile(local);
        SafeTextBrowser browser;
        browser.resize(400, 300);
        browser.show();
        browser.showNote(
            QStringLiteral("![a](%1) <img src=\"%1\"> ![b](http://127.0.0.1:1/x.png)").arg(file.toString()));
        // Gives the browser a turn of the event loop to lay out the note and ask for its resources
        // before the document is inspected.
        QCoreApplication::processEvents();
        const QVariant kept = browser.document()->resource(QTextDocument::ImageResource, file);
        QVERIFY(kept.isValid());
        QCOMPARE(kept.value<QImage>().size(), QSize(1, 1));
        // Style sheets named by a note resolve to an empty string rather than being read.
        QCOMPARE(browser.loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("x.css"))),
                 QVariant(QString()));

        QVERIFY(SafeTextBrowser::opensLink(QUrl(QStringLiteral("https://example.com/a"))));
        QVERIFY(SafeTextBrowser::opensLink(QUrl(QStringLiteral("HTTP://example.com"))));
        for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://nas/share", "readme.md",
                                    "/d/files/a.txt", "http:///nohost"})
            QVERIFY2(!SafeTextBrowser::opensLink(QUrl(QString::fromLatin1(refused))), refused);
    }

    void malformedBytesBecomeReplacementCharacters()
    {
        // "Grüße" in Latin-1: two bytes that are not UTF-8.
        m_fixture->write("/files/legacy.txt", QByteArray("Gr\xFC\xDF"
                                                         "e"));
        auto preview = previewOf("/files/legacy.txt");
        QVERIFY(!preview->error());
        // Each invalid byte becomes its own U+FFFD and loading still succeeds without an error.
        QCOMPARE(preview->text(), QStringLiteral("Gr\uFFFD\uFFFDe"));
    }

    void bigFileStopsAfterTheLimit()
    {
        // 30 MiB of 'x' with a newline at indices 99, 199, 299 and so on, so every line is 100
        // bytes long.
        const qint64 size = 30 * 1024 * 1024;
        QByteArray content(size, 'x');
        for (qint64 i = 99; i < size; i += 100)
            content[i] = '\n';
        m_fixture->write("/files/big.log", content);
        auto preview = previewOf("/files/big.log");
        QVERIFY(!preview->error());
        // All bytes are ASCII, so the character count equals the byte count compared with
        // kMaxBytes.
        const qsizetype shown = preview->text().size();
        QVERIFY2(shown > TextPreview::kMaxBytes, qPrintable(QString::number(shown)));
        // At most one read buffer beyond the limit, and no note about the cut.
        QVERIFY2(shown <= TextPreview::kMaxBytes + 1024 * 1024 + 1, qPrintable(QString::number(shown)));
        // The cut may fall on either kind of byte; the check only ensures nothing but file content
        // was appended at the end.
        QVERIFY(preview->text().endsWith(u'x') || preview->text().endsWith(u'\n'));
    }

    void serverErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("fault"); // 0 none, 1 JSON refusal, 2 HTML 404 page, 3 bare 500
        QTest::addColumn<QString>("message");
        // A JSON refusal from the server is shown with its message after "服务端返回错误：".
        QTest::newRow("JSON refusal with a message")
            << "/files/a.txt" << QByteArray("hello") << 1 << "服务端返回错误：object not found";
        // A stored .json file is itself taken as a server reply: without a "message" field the
        // bare error is shown, with one the field's text is appended.
        QTest::newRow("stored JSON file without a message")
            << "/files/data.json" << QByteArray(R"({"items": [1, 2]})") << 0 << "服务端返回错误";
        QTest::newRow("stored JSON file with a message")
            << "/files/m.json" << QByteArray(R"({"message" : "hi there"})") << 0 << "服务端返回错误：hi there";
        QTest::newRow("JSON body that is not UTF-8") << "/files/bad.json" << QByteArray("{\"message\": \"\xFF\"}") << 0
                                                     << "读取失败：服务端响应不是有效的 UTF-8";
        QTest::newRow("HTML error page with 404") << "/files/a.txt" << QByteArray("hello") << 2 << "读取失败：HTTP 404";
        QTest::newRow("empty 500") << "/files/a.txt" << QByteArray("hello") << 3 << "读取失败：HTTP 500";
    }
    void serverErrors()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(int, fault);
        QFETCH(QString, message);
        m_fixture->write(file, content);
        // The link is resolved before the fault is armed: only the file's bytes are refused.
        QCoro::waitFor(m_api->previewLink(file));
        // Anchors the escaped path at the end, e.g. "/files/a\.txt$", so only the request for the
        // file's bytes is matched.
        const QString pattern = QRegularExpression::escape(file) + QStringLiteral("$");
        if (fault == 1)
            m_fixture->server.addFault(Fault::jsonError(500, "object not found").on("GET", pattern));
        else if (fault == 2)
            m_fixture->server.addFault(Fault::htmlError(404).on("GET", pattern));
        else if (fault == 3)
            m_fixture->server.addFault(Fault::status(500).on("GET", pattern));
        auto preview = previewOf(file);
        QCOMPARE(preview->error().value_or(QString()), message);
        // On every error row no text is kept and the text view stays hidden.
        QVERIFY(!preview->hasText());
        QVERIFY(!preview->view()->isVisible());
    }

    void addressProblems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // Kind 0 resolves to a null link, kind 1 throws from the resolver, kind 2 points at port 1
        // on loopback where nothing answers.
        QTest::newRow("nobody logged in") << 0 << "没有可用的文件地址";
        QTest::newRow("resolver fails") << 1 << "读取失败：获取播放地址失败";
        // The message is checked as a prefix only, so for the unreachable address the text after
        // "读取失败：" is not checked.
        QTest::newRow("nothing listens") << 2 << "读取失败：";
    }
    void addressProblems()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        TextPreview::Resolver resolver;
        if (kind == 0)
            resolver = [] {
                return constant(QString());
            };
        else if (kind == 1)
            resolver = [] {
                return refusal(QStringLiteral("获取播放地址失败"));
            };
        else
            resolver = [] {
                return constant(QStringLiteral("http://127.0.0.1:1/a.txt"));
            };
        auto preview = shown(resolver);
        QVERIFY(preview->error());
        QVERIFY2(preview->error()->startsWith(message), qPrintable(*preview->error()));

        // Retrying starts over and ends in the same place.
        QSignalSpy finished(preview.get(), &TextPreview::loadFinished);
        QPushButton *retry = preview->findChild<QPushButton *>(QStringLiteral("retry"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        // The spy is created after the first load, so exactly one finish means the retry ran once
        // from the start.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QVERIFY(preview->error()->startsWith(message));
    }

    // The first GET is delayed by 700 ms once; a reload issued while it is in flight must give the
    // newer text, and the stale answer, arriving later, must change nothing.
    void laterLoadWins()
    {
        m_fixture->write("/files/a.txt", "old");
        // Resolving the link up front keeps the latency fault, limited by times(1), from being
        // spent on anything but the file request.
        QCoro::waitFor(m_api->previewLink("/files/a.txt"));
        m_fixture->server.addFault(Fault::latency(700).on("GET", "/files/a\\.txt$").times(1));
        AlistApi *api = m_api.get();
        TextPreview preview(
            QStringLiteral("a.txt"), [api] { return api->previewLink("/files/a.txt"); }, QovTheme::light());
        QSignalSpy finished(&preview, &TextPreview::loadFinished);
        preview.show(); // the first load is held up by the server
        // Waits until the delayed request is really pending, so the reload below overlaps it.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->server.requestsInFlight(), 1, 10000);
        m_fixture->write("/files/a.txt", "new");
        preview.reload();
        QVERIFY(finished.wait(5000));
        QCOMPARE(preview.text(), QStringLiteral("new"));
        QTest::qWait(900); // the first answer would have come by now
        QCOMPARE(preview.text(), QStringLiteral("new"));
        // A single finish shows the superseded load emits no loadFinished of its own when its
        // answer lands.
        QCOMPARE(finished.size(), 1);
    }

    void closingWhileLoading()
    {
        m_fixture->write("/files/slow.txt", QByteArray(4096, 'a'));
        QCoro::waitFor(m_api->previewLink("/files/slow.txt"));
        m_fixture->server.addFault(Fault::stall(1000, 3000).on("GET", "slow\\.txt$"));
        AlistApi *api = m_api.get();
        auto preview = std::make_unique<TextPreview>(
            QStringLiteral("slow.txt"), [api] { return api->previewLink("/files/slow.txt"); }, QovTheme::light());
        preview->show();
        // Waits until the server has stalled midway through the answer, so the preview is
        // destroyed with a response partly received.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture->server.stalledAnswers(), 1, 10000); // part of the text sent
        QVERIFY(preview->loading());
        preview.reset(); // aborts the request; nothing touches the freed panel
        // Lets any late network events run after destruction so a use of the freed preview would
        // show up inside this test.
        QTest::qWait(200);
    }

    void fontSizeAndWrap()
    {
        m_fixture->write("/files/a.txt", "text");
        TextPreview::Resolver never = [] {
            // Resolves to no address, so this preview never gets any text.
            return constant(QString());
        };
        TextPreview empty(QStringLiteral("a.txt"), never, QovTheme::light());
        // Without text only the increase button works.
        QVERIFY(!empty.toolButton(QStringLiteral("缩小字号"))->isEnabled());
        QVERIFY(empty.toolButton(QStringLiteral("放大字号"))->isEnabled());

        auto preview = previewOf("/files/a.txt");
        QToolButton *smaller = preview->toolButton(QStringLiteral("缩小字号"));
        QToolButton *larger = preview->toolButton(QStringLiteral("放大字号"));
        QVERIFY(smaller->isEnabled());
        QCOMPARE(preview->fontSize(), 14);
        // From the default 14 px the decrease button stops at 10, after two steps of 2 px.
        while (smaller->isEnabled())
            smaller->click();
        QCOMPARE(preview->fontSize(), 10);
        QList<int> reached{preview->fontSize()};
        while (larger->isEnabled()) {
            larger->click();
            reached.append(preview->fontSize());
        }
        // Sizes climb in steps of 2 px from 10 to 28, where the increase button disables itself
        // while decrease stays enabled.
        QCOMPARE(reached, (QList<int>{10, 12, 14, 16, 18, 20, 22, 24, 26, 28}));
        QVERIFY(smaller->isEnabled());
        QCOMPARE(preview->view()->font().pixelSize(), 28);
        bool sizeShown = false;
        // The current size is also shown as a visible label reading "28".
        for (QLabel *label : preview->findChildren<QLabel *>())
            sizeShown |= label->text() == u"28" && label->isVisible();
        QVERIFY(sizeShown);

        QToolButton *wrap = preview->toolButton(QStringLiteral("不换行"));
        QVERIFY(wrap);
        // Text wraps at the widget width by default; one click turns wrapping off.
        QCOMPARE(preview->view()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        wrap->click();
        QCOMPARE(preview->view()->lineWrapMode(), QPlainTextEdit::NoWrap);
        // After the toggle the button's tooltip and accessible name both name the action that
        // restores wrapping.
        QCOMPARE(wrap->toolTip(), QStringLiteral("自动换行"));
        QCOMPARE(wrap->accessibleName(), QStringLiteral("自动换行"));
    }

    void closeButtonAsksToClose()
    {
        TextPreview::Resolver never = [] {
            return constant(QString());
        };
        TextPreview preview(QStringLiteral("a.txt"), never, QovTheme::light());
        QSignalSpy close(&preview, &TextPreview::closeRequested);
        preview.toolButton(QStringLiteral("关闭"))->click();
        // The close button only emits closeRequested, once per click; the preview does not need to
        // be shown or loaded for it.
        QCOMPARE(close.size(), 1);
    }
};

// Creates the application and runs each private slot in turn; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTextPreview)
#include "tst_text_preview.moc"
