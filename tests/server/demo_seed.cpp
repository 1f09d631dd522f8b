/*
 * Builds the demo tree on disk and registers the demo users, storages and folder settings.
 * seedDemo runs the full Seeder once and then writes a marker file. When the marker already
 * exists, it runs only the three steps added later, each of which skips itself once its own folder
 * or file is present. Every file goes through write, sparse, picture or video. These create parent
 * folders and set a random modification time from one fixed-seed generator.
 * addDemoUsersAndStorages then mounts the tree and adds an admin, a second user with a base path,
 * a second storage inside that home, and folder metadata.
 */
#include "alist_test_server.h"

#include "storages.h"
#include "users.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

// The demo: a small home NAS with one folder per storage.
namespace qovtest {

namespace {

// Its presence in the root tells seedDemo that a full seed already ran.
const char kMarker[] = ".alist-test-server-demo";
const char kAnnCloud[] = ".ann-cloud";
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

class Seeder
{
public:
    explicit Seeder(const QString &root)
        : m_root(root)
        , m_random(20240517)
    { }

    // All steps draw from one generator, so reordering them changes every later colour and time.
    void run()
    {
        movies();
        courses();
        photos();
        backups();
        mirrors();
        home();
        bigFolder();
        privateFolder();
        annCloud();
    }

    /// A folder of 10,000 entries for the big-folder paths of the client: text files with a
    /// picture (and so a thumbnail) every 200 entries. Added to older seeds as well.
    void bigFolder()
    {
        // The folder itself is the sentinel, so a run interrupted partway is not resumed.
        const QString folder = QStringLiteral("相册/一万个文件");
        if (QFileInfo::exists(path(folder)))
            return;
        for (int i = 1; i <= 10000; ++i) {
            // Five-digit padding (00001 to 10000) keeps name order equal to number order.
            const QString stem = folder + QStringLiteral("/条目_%1").arg(i, 5, 10, QLatin1Char('0'));
            // Entries 1, 201, 401 … 9801 are pictures, 50 in all; the rest are text files holding
            // their own number.
            if (i % 200 == 1)
                picture(stem + QStringLiteral(".jpg"), 160, 120, "JPEG");
            else
                write(stem + QStringLiteral(".txt"), QByteArray::number(i) + '\n');
        }
    }

    /// ann's folder behind a password (addDemoUsersAndStorages sets it), a picture among its
    /// files and a folder below. Added to older seeds as well.
    void privateFolder()
    {
        const QString folder = QStringLiteral("home/ann/私密");
        if (QFileInfo::exists(path(folder)))
            return;
        write(folder + QStringLiteral("/日记.txt"), "今天把重要的文件都放进了带密码的文件夹。\n");
        picture(folder + QStringLiteral("/护照扫描.jpg"), 1200, 850, "JPEG");
        write(folder + QStringLiteral("/合同/租房合同.pdf"), pdf(QStringLiteral("租房合同")));
    }

    /// The folder of ann's second storage (a dot-folder, so mountFolders leaves it alone): a
    /// couple of small files to copy between her storages. Added to older seeds as well.
    void annCloud()
    {
        // The first file of this step doubles as its sentinel.
        if (QFileInfo::exists(path(QLatin1String(kAnnCloud) + QStringLiteral("/旅行计划.txt"))))
            return;
        write(QLatin1String(kAnnCloud) + QStringLiteral("/旅行计划.txt"), "周五出发，周日回来。\n记得带充电器。\n");
        write(QLatin1String(kAnnCloud) + QStringLiteral("/发票/2024-03 电费.pdf"), pdf(QStringLiteral("电费发票")));
    }

private:
    QString m_root;
    QRandomGenerator m_random;

    QString path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

    // Spreads modification times over the last year so sorting by date shows something.
    void age(const QString &file)
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Up to 8759 whole hours back, plus under an hour in milliseconds, so every time lies
        // within the last 365 days.
        const qint64 back = qint64(m_random.bounded(365 * 24)) * 3600 * 1000;
        detail::setModifiedTime(file, now - back - qint64(m_random.bounded(3600000)));
    }

    void write(const QString &relative, const QByteArray &content)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(content);
        out.close();
        age(file);
    }

    void sparse(const QString &relative, qint64 size)
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            // Only these four bytes are written. resize extends the file without writing the rest,
            // so a multi-gigabyte file takes little disk on file systems with sparse files.
            out.write("PK\x03\x04"); // a believable first few bytes, the rest is a hole
            out.resize(size);
        }
        out.close();
        age(file);
    }

    static QByteArray pdf(const QString &title)
    {
        // A bare PDF skeleton with a catalog, a page tree and one empty 595×842 page; the title
        // appears only in a comment line.
        return "%PDF-1.4\n% " + title.toUtf8()
             + "\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
               "trailer << /Root 1 0 R >>\n%%EOF\n";
    }

    void picture(const QString &relative, int width, int height, const char *format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, width, height);
        // Two random hues run from a lighter top-left corner to a darker bottom-right one.
        sky.setColorAt(0, QColor::fromHsv(m_random.bounded(360), 120, 240));
        sky.setColorAt(1, QColor::fromHsv(m_random.bounded(360), 200, 120));
        painter.fillRect(image.rect(), sky);
        for (int i = 0; i < 12; ++i) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsv(m_random.bounded(360), 180, 230, 150));
            // Side lengths run from width/20 to width/20 + width/4; at 640 pixels wide that is 32
            // to 192.
            const int size = int(m_random.bounded(width / 4 + 1)) + width / 20;
            const QRect shape(m_random.bounded(width), m_random.bounded(height), size, size);
            // Odd passes draw circles and even ones rounded squares, six of each.
            if (i % 2)
                painter.drawEllipse(shape);
            else
                painter.drawRoundedRect(shape, size / 8, size / 8);
        }
        // Text needs the font database, which only a GUI application has.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font;
            font.setPixelSize(std::max(16, height / 12));
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(image.rect(), Qt::AlignCenter,
                             QFileInfo(relative).completeBaseName()
                                 + QStringLiteral("\n%1 × %2").arg(width).arg(height));
        }
        painter.end();
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        // Saved at quality 85 in the format the caller names, not one taken from the extension.
        image.save(file, format, 85);
        age(file);
    }

    bool video(const QString &relative, int seconds, const QString &size)
    {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        // The rest of the demo is still seeded; only the video files are missing.
        if (ffmpeg.isEmpty()) {
            qWarning("alist-test-server: ffmpeg not found, the demo has no videos");
            return false;
        }
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        const QString duration = QString::number(seconds);
        QProcess process;
        // Encodes a test pattern and a 440 Hz tone of the given length as H.264 and AAC. The index
        // is moved to the front so playback can start before the whole file is read.
        process.start(ffmpeg, {"-y",
                               "-v",
                               "error",
                               "-f",
                               "lavfi",
                               "-i",
                               "testsrc=duration=" + duration + ":size=" + size + ":rate=25",
                               "-f",
                               "lavfi",
                               "-i",
                               "sine=frequency=440:duration=" + duration,
                               "-c:v",
                               "libx264",
                               "-pix_fmt",
                               "yuv420p",
                               "-c:a",
                               "aac",
                               "-shortest",
                               "-movflags",
                               "+faststart",
                               file});
        // Waits up to two minutes; on a timeout or non-zero exit, the partial file is removed so
        // no broken video is left.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            qWarning("alist-test-server: ffmpeg failed: %s", process.readAllStandardError().constData());
            QFile::remove(file);
            return false;
        }
        age(file);
        return true;
    }

    // Copies the streams into a new container without re-encoding; the target's extension picks
    // the container.
    bool remux(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(path(to)).path());
        QProcess process;
        // Only called after video succeeded, so ffmpeg was found.
        process.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                      {"-y", "-v", "error", "-i", path(from), "-c", "copy", path(to)});
        const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
        if (ok)
            age(path(to));
        return ok;
    }

    static QByteArray subtitles(const QString &line)
    {
        // Two cues, the first carrying the given line.
        return "1\n00:00:00,500 --> 00:00:02,500\n" + line.toUtf8()
             + "\n\n2\n00:00:03,000 --> 00:00:05,000\n演示字幕 Demo subtitle\n";
    }

    void movies()
    {
        // The remuxed copies need the first clip, so they are made only when it was generated;
        // subtitle files are written either way.
        if (video(QStringLiteral("影视库/宣传片.mp4"), 6, QStringLiteral("640x360"))) {
            video(QStringLiteral("影视库/风景 延时摄影.mp4"), 4, QStringLiteral("854x480"));
            remux(QStringLiteral("影视库/宣传片.mp4"), QStringLiteral("影视库/电影/星际穿越.mkv"));
            remux(QStringLiteral("影视库/宣传片.mp4"), QStringLiteral("影视库/剧集/第一季/第01集.mkv"));
            remux(QStringLiteral("影视库/宣传片.mp4"), QStringLiteral("影视库/剧集/第一季/第02集.mkv"));
        }
        write(QStringLiteral("影视库/宣传片.srt"), subtitles(QStringLiteral("欢迎使用 Nuvra网盘")));
        write(QStringLiteral("影视库/电影/星际穿越.srt"), subtitles(QStringLiteral("不要温和地走进那个良夜")));
        write(QStringLiteral("影视库/电影/星际穿越.chs.ass"), "[Script Info]\nTitle: 星际穿越\n");
    }

    void courses()
    {
        const QString base = QStringLiteral("上课课程资源包");
        write(base + QStringLiteral("/课程大纲.pdf"), pdf(QStringLiteral("课程大纲")));
        write(base + QStringLiteral("/课程表.xlsx"), "PK\x03\x04 spreadsheet");
        write(base + QStringLiteral("/README.md"), "# 上课课程资源包\n\n按章节整理的讲义与习题。\n");
        QString level = base;
        // Eight folders nested one inside the next, each with a handout, plus an exercise document
        // at depths 2, 4, 6 and 8.
        for (int depth = 1; depth <= 8; ++depth) {
            level += QStringLiteral("/第%1层").arg(depth);
            write(level + QStringLiteral("/讲义 %1.pdf").arg(depth), pdf(QStringLiteral("讲义 %1").arg(depth)));
            if (depth % 2 == 0)
                write(level + QStringLiteral("/课后习题.docx"), "PK\x03\x04 document");
        }
        // 250 files, numbered 001 to 250.
        for (int i = 1; i <= 250; ++i) {
            write(base + QStringLiteral("/习题集 250题/练习_%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                  QStringLiteral("第 %1 题：1 + 1 = ?\n").arg(i).toUtf8());
        }
        // Made directly because write only creates folders that hold a file.
        QDir().mkpath(path(base + QStringLiteral("/空文件夹")));
    }

    void photos()
    {
        picture(QStringLiteral("相册/2023 春节/团圆饭.jpg"), 640, 480, "JPEG");
        picture(QStringLiteral("相册/2023 春节/烟花.jpg"), 1920, 1080, "JPEG");
        picture(QStringLiteral("相册/2023 春节/红包.png"), 800, 600, "PNG");
        picture(QStringLiteral("相册/旅行/雪山全景.jpg"), 4000, 3000, "JPEG");
        picture(QStringLiteral("相册/旅行/海边.png"), 1280, 960, "PNG");
        picture(QStringLiteral("相册/旅行/古镇 夜景.jpg"), 3000, 2000, "JPEG");
        picture(QStringLiteral("相册/头像.jpg"), 256, 256, "JPEG");
        picture(QStringLiteral("相册/屏幕截图 2024-05-17.png"), 1366, 768, "PNG");
    }

    void backups()
    {
        // 4, 1.5, 1 and 5 GiB, all sparse.
        sparse(QStringLiteral("Windows备份/系统镜像 2024.iso"), 4 * kGiB);
        sparse(QStringLiteral("Windows备份/D盘备份.zip"), 3 * kGiB / 2);
        sparse(QStringLiteral("Windows备份/照片备份 (旧).zip"), 1 * kGiB);
        sparse(QStringLiteral("Windows备份/驱动程序/驱动合集.zip"), 5 * kGiB);
        write(QStringLiteral("Windows备份/备份说明.txt"), "每月 1 日自动备份。\n");
    }

    void mirrors()
    {
        write(QStringLiteral("mirrors/README.md"),
              "# Mirrors\n\nLocal copies of release metadata.\n\n- `releases.csv`: versions\n"
              "- `status.json`: last sync\n");
        write(QStringLiteral("mirrors/releases.csv"),
              "name,version,date\nbookworm,12,2023-06-10\ntrixie,13,2025-08-09\n");
        write(QStringLiteral("mirrors/status.json"),
              R"({"mirror":"local","ok":true,"last_sync":"2024-05-17T13:47:55+08:00"})"
              "\n");
        QByteArray log;
        // 200 lines whose seconds field cycles from 00 to 59.
        for (int i = 0; i < 200; ++i)
            log += QByteArray("2024-05-17 03:00:") + QByteArray::number(i % 60).rightJustified(2, '0')
                 + " sync: fetched package list " + QByteArray::number(i) + "\n";
        write(QStringLiteral("mirrors/sync.log"), log);
        write(QStringLiteral("mirrors/notes v1+2 (100%).txt"), "A name with a space, a plus and a percent.\n");
        // A zero-byte file.
        write(QStringLiteral("mirrors/empty.txt"), QByteArray());
        write(QStringLiteral("mirrors/debian/dists.txt"), "bookworm\ntrixie\nsid\n");
    }

    void home()
    {
        write(QStringLiteral("home/ann/ann的笔记.txt"), "买牛奶\n交作业\n");
        write(QStringLiteral("home/ann/简历.pdf"), pdf(QStringLiteral("简历")));
        write(QStringLiteral("home/ann/共享文档/会议记录.md"), "# 会议记录\n\n- 下周一发布\n");
        picture(QStringLiteral("home/ann/照片/猫.jpg"), 1024, 768, "JPEG");
    }
};

} // namespace

void AlistTestServer::seedDemo(const QString &rootDir)
{
    QDir().mkpath(rootDir);
    // The marker is written only after a full run, so an interrupted first run starts over from
    // scratch next time.
    QFile marker(QDir(rootDir).filePath(QLatin1String(kMarker)));
    if (marker.exists()) {
        // Seeds made before these were added.
        Seeder seeder(QDir(rootDir).absolutePath());
        seeder.bigFolder();
        seeder.privateFolder();
        seeder.annCloud();
        return;
    }
    Seeder(QDir(rootDir).absolutePath()).run();
    // Records when seeding finished; only the file's existence is checked.
    if (marker.open(QIODevice::WriteOnly))
        marker.write("seeded " + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + '\n');
}

void AlistTestServer::addDemoUsersAndStorages(const QString &rootDir)
{
    StorageOptions options;
    options.thumbnails = true;
    // Thumbnails are switched on for every storage mounted here, which objectFields requires
    // before it offers thumb links.
    mountFolders(rootDir, options);
    UserSpec admin;
    admin.name = QStringLiteral("admin");
    admin.password = QStringLiteral("admin123");
    admin.admin = true;
    addUser(admin);
    UserSpec ann;
    ann.name = QStringLiteral("ann");
    ann.password = QStringLiteral("ann123");
    ann.basePath = QStringLiteral("/home/ann");
    // What a new user gets, without bit 1: ann is asked for folder passwords.
    using namespace detail::perm;
    // Offline downloads too.
    ann.permission = kOfflineDownload | kWrite | kRename | kMove | kCopy | kRemove | kWebdavRead | kWebdavManage;
    addUser(ann);
    // A second storage inside her home, so she can copy between storages.
    const QString cloud = QDir(rootDir).filePath(QLatin1String(kAnnCloud));
    // Created here so the second storage has a local folder to point at even before annCloud has
    // filled it.
    QDir().mkpath(cloud);
    // Mounted at a path inside the second user's home, so that user can see two storages.
    addStorage(QStringLiteral("/home/ann/云盘"), cloud, options);

    MetaSpec home;
    // Header and readme text attached to the second user's home folder.
    home.path = QStringLiteral("/home/ann");
    home.header = QStringLiteral("ann 的个人空间 · 仅本人与管理员可见");
    home.readme = QStringLiteral("# ann 的网盘\n"
                                 "\n"
                                 "欢迎回来！常用的东西都在这里：\n"
                                 "\n"
                                 "- **共享文档**：会议记录，和同事一起编辑\n"
                                 "- **照片**：手机每天自动备份\n"
                                 "- **私密**：有密码，打开时会先询问\n"
                                 "\n"
                                 "待办事项记在 `ann的笔记.txt`，帮助见 "
                                 "[Nuvra网盘使用说明](https://example.com/nuvra/help)。\n"
                                 "\n"
                                 "| 文件夹 | 谁能看到 | 备份 |\n"
                                 "| --- | --- | --- |\n"
                                 "| 共享文档 | ann、管理员 | 每周 |\n"
                                 "| 照片 | ann、管理员 | 每天 |\n"
                                 "| 私密 | 知道密码的人 | 不备份 |\n");
    setMeta(home);
    // A password on the private folder, with passwordSub set on the same entry.
    MetaSpec locked;
    locked.path = QStringLiteral("/home/ann/私密");
    locked.password = QStringLiteral("1234");
    locked.passwordSub = true;
    setMeta(locked);

    setSearchIndex(QStringLiteral("database"));
}

} // namespace qovtest
