#include "common/capture_paste.h"

#include "test_support.h"

#include <QEventLoop>
#include <QSignalSpy>

#include <mutex>

using namespace velkarion::host;
using namespace std::chrono_literals;

namespace {

constexpr WindowId kHost = 1;
constexpr WindowId kEditor = 2;
constexpr WindowId kOther = 3;

// A desktop with a few windows and one focused field, shared by the UI thread's and the
// worker's view of it.
struct World
{
    std::mutex mutex;
    WindowId foreground = kEditor;
    QSet<WindowId> windows { kHost, kEditor, kOther };
    bool automation = true;
    std::optional<FocusedField> field;
    bool modifier = false;
    quint64 stamp = 1;
    QString clipboard = QStringLiteral("on the clipboard");
    bool clipboardWritable = true;
    bool hang = false; // the accessibility layer never answers
    QStringList chords;
    int shown = 0;
    int hidden = 0;

    template<typename F>
    auto with(F f)
    {
        std::lock_guard lock(mutex);
        return f();
    }
};

class UiSide final : public DesktopAccess
{
public:
    explicit UiSide(World &w)
        : world(w)
    {
    }
    WindowId foregroundWindow() override { return world.with([&] { return world.foreground; }); }
    bool windowExists(WindowId id) override { return world.with([&] { return world.windows.contains(id); }); }
    QString executablePath(WindowId id) override
    {
        return id == kEditor ? QStringLiteral("/usr/bin/Editor") : QStringLiteral("/opt/other");
    }
    QString windowTitle(WindowId) override { return QStringLiteral("Draft - Editor"); }
    bool modifierHeld() override { return world.with([&] { return world.modifier; }); }
    void activate(WindowId id) override
    {
        world.with([&] {
            if (world.windows.contains(id))
                world.foreground = id;
        });
    }
    bool writeClipboard(const QString &text) override
    {
        return world.with([&] {
            if (!world.clipboardWritable)
                return false;
            world.clipboard = text;
            ++world.stamp;
            return true;
        });
    }
    std::optional<QString> clipboardText() override { return world.with([&] { return world.clipboard; }); }
    quint64 clipboardStamp() override { return world.with([&] { return world.stamp; }); }
    World &world;
};

class WorkerSide final : public TargetAccess
{
public:
    explicit WorkerSide(World &w)
        : world(w)
    {
    }
    bool automationAvailable() override { return world.with([&] { return world.automation; }); }
    WindowId foregroundWindow() override { return world.with([&] { return world.foreground; }); }
    bool windowExists(WindowId id) override { return world.with([&] { return world.windows.contains(id); }); }
    bool modifierHeld() override { return world.with([&] { return world.modifier; }); }
    quint64 clipboardStamp() override { return world.with([&] { return world.stamp; }); }
    std::optional<FocusedField> focusedField() override
    {
        for (;;) {
            const bool hang = world.with([&] { return world.hang; });
            if (!hang)
                break;
            std::this_thread::sleep_for(1ms); // the worker is meant to be stuck here
        }
        return world.with([&] { return world.field; });
    }
    bool sendChord(char key) override
    {
        world.with([&] { world.chords << QString(QLatin1Char(key)); });
        return true;
    }
    World &world;
};

FocusedField lineEdit(const QString &value, int start = 0, int end = 0)
{
    FocusedField field;
    field.identity = QStringLiteral(":1.5/org/a11y/atspi/accessible/7");
    field.password = false;
    field.value = value;
    field.selectionCount = start == end ? 0 : 1;
    field.selectionText = value.mid(start, end - start);
    field.selectionStart = start;
    field.selectionEnd = end;
    return field;
}

class CapturePasteTest : public ::testing::Test
{
protected:
    void SetUp() override { make({}); }

    void make(HostTimings timings)
    {
        timings.poll = 2ms;
        machine.reset();
        ui = std::make_unique<UiSide>(world);
        auto worker = std::make_unique<CaptureWorker>([this] { return std::make_unique<WorkerSide>(world); });
        CapturePaste::WindowHooks hooks {
            [] { return kHost; },
            [this] { world.with([&] { ++world.hidden; world.foreground = 0; }); },
            [this] { world.with([&] { ++world.shown; world.foreground = kHost; }); },
        };
        machine = std::make_unique<CapturePaste>(*ui, std::move(worker), hooks, timings);
        machine->setExcludedApps(QVariantList { QStringLiteral("KeePassXC"), QStringLiteral("editor") });
    }

    // The call the application gets for one press of the shortcut.
    std::pair<QString, QVariantMap> capture()
    {
        QSignalSpy spy(machine.get(), &CapturePaste::toApplication);
        machine->startCapture();
        if (spy.isEmpty() && !spy.wait(10000))
            return {};
        return { spy.at(0).at(0).toString(), spy.at(0).at(1).toMap() };
    }

    HostReply paste(const QString &text, const QVariant &token)
    {
        std::optional<HostReply> got;
        QEventLoop loop;
        machine->paste(QVariantMap { { QStringLiteral("text"), text }, { QStringLiteral("token"), token } },
                       [&](const HostReply &reply) {
                           got = reply;
                           loop.quit();
                       });
        if (!got)
            loop.exec();
        return *got;
    }

    World world;
    std::unique_ptr<UiSide> ui;
    std::unique_ptr<CapturePaste> machine;
};

} // namespace

TEST_F(CapturePasteTest, CaptureTakesTheSelectionElseTheFieldElseTheClipboard)
{
    machine->setExcludedApps(QVariantList {});
    struct Case
    {
        std::optional<FocusedField> field;
        bool automation;
        const char *text;
        const char *source;
        bool token;
        bool truncated;
    };
    FocusedField longField = lineEdit(QString(3001, QLatin1Char('x')));
    const Case cases[] = {
        { lineEdit(QStringLiteral("hello big world"), 6, 9), true, "big", "selection", true, false },
        { lineEdit(QStringLiteral("hello big world")), true, "hello big world", "field", true, false },
        { longField, true, nullptr, "field", false, true },
        { lineEdit(QString()), true, "on the clipboard", "clipboard", false, false },
        { std::nullopt, true, "on the clipboard", "clipboard", false, false },
        { lineEdit(QStringLiteral("unread")), false, "on the clipboard", "clipboard", false, false },
    };
    int row = 0;
    for (const Case &c : cases) {
        world.with([&] {
            world.field = c.field;
            world.automation = c.automation;
        });
        const auto [method, payload] = capture();
        ASSERT_EQ(method, QStringLiteral("capture")) << "row " << row;
        if (c.text)
            EXPECT_EQ(payload.value(QStringLiteral("text")).toString(), QString::fromUtf8(c.text));
        else
            EXPECT_EQ(payload.value(QStringLiteral("text")).toString().size(), 3000);
        EXPECT_EQ(payload.value(QStringLiteral("source")).toString(), QLatin1String(c.source)) << "row " << row;
        EXPECT_EQ(!payload.value(QStringLiteral("token")).toString().isEmpty(), c.token) << "row " << row;
        EXPECT_EQ(payload.value(QStringLiteral("truncated")), QVariant(c.truncated));
        EXPECT_EQ(payload.value(QStringLiteral("app_id")).toString(), QStringLiteral("Editor"));
        EXPECT_EQ(payload.value(QStringLiteral("title")).toString(), QStringLiteral("Draft - Editor"));
        ++row;
    }
}

TEST_F(CapturePasteTest, ExcludedProgramsInAnyCaseAreLeftAlone)
{
    world.field = lineEdit(QStringLiteral("secret"));
    QSignalSpy spy(machine.get(), &CapturePaste::toApplication);
    machine->startCapture(); // "Editor" is excluded as "editor"
    EXPECT_FALSE(machine->capturePending());
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(world.shown, 0);
}

TEST_F(CapturePasteTest, PasswordsFocusLossAndASilentWorkerEndInTheError)
{
    machine->setExcludedApps(QVariantList {});
    FocusedField password = lineEdit(QStringLiteral("hunter2"));
    password.password = true;
    FocusedField unknown = lineEdit(QStringLiteral("x"));
    unknown.password.reset();
    for (const FocusedField &field : { password, unknown }) {
        world.field = field;
        const auto [method, payload] = capture();
        EXPECT_EQ(method, QStringLiteral("error"));
        EXPECT_EQ(payload, (QVariantMap { { QStringLiteral("message"), QString::fromLatin1(kCaptureFailed) } }));
    }

    // The host's own window in front: the previous source is asked and is not in front.
    world.field = lineEdit(QStringLiteral("x"));
    world.foreground = kHost;
    EXPECT_EQ(capture().first, QStringLiteral("error"));

    make({ .captureDeadline = 100ms });
    machine->setExcludedApps(QVariantList {});
    world.foreground = kEditor;
    world.hang = true;
    EXPECT_EQ(capture().first, QStringLiteral("error"));
    world.with([&] { world.hang = false; });
}

TEST_F(CapturePasteTest, NoWindowInFrontBringsTheHostForward)
{
    world.foreground = kHost; // and no earlier capture
    QSignalSpy spy(machine.get(), &CapturePaste::toApplication);
    machine->startCapture();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(world.shown, 1);
}

TEST_F(CapturePasteTest, AVerifiedFieldGetsThePasteOnceAndOnlyWithTheRightToken)
{
    machine->setExcludedApps(QVariantList {});
    world.field = lineEdit(QStringLiteral("hello big world"), 6, 9);
    const QString token = capture().second.value(QStringLiteral("token")).toString();
    ASSERT_FALSE(token.isEmpty());

    world.foreground = kHost; // the user is in Velkarion when pressing Replace
    EXPECT_EQ(paste(QStringLiteral("large"), QStringLiteral("wrong")).value, QVariant(QStringLiteral("copied-only")));
    EXPECT_EQ(world.clipboard, QStringLiteral("large"));
    EXPECT_TRUE(world.chords.isEmpty());

    EXPECT_EQ(paste(QStringLiteral("large"), token).value, QVariant(QStringLiteral("pasted")));
    EXPECT_EQ(world.chords, QStringList { QStringLiteral("V") });
    EXPECT_EQ(world.hidden, 1);
    EXPECT_EQ(world.shown, 0);

    world.chords.clear();
    EXPECT_EQ(paste(QStringLiteral("again"), token).value, QVariant(QStringLiteral("copied-only")));
    EXPECT_TRUE(world.chords.isEmpty());

    // A whole field is selected first.
    world.field = lineEdit(QStringLiteral("hello"));
    const QString fieldToken = capture().second.value(QStringLiteral("token")).toString();
    EXPECT_EQ(paste(QStringLiteral("Hello."), fieldToken).value, QVariant(QStringLiteral("pasted")));
    EXPECT_EQ(world.chords, (QStringList { QStringLiteral("A"), QStringLiteral("V") }));
}

TEST_F(CapturePasteTest, AnyDoubtAboutTheTargetEndsAsACopy)
{
    make({ .pasteDeadline = 150ms });
    machine->setExcludedApps(QVariantList {});
    struct Case
    {
        const char *what;
        std::function<void(World &)> change;
    };
    const Case cases[] = {
        { "field edited", [](World &w) { w.field->value = QStringLiteral("hello big world!"); } },
        { "selection moved", [](World &w) { w.field->selectionStart = 0; w.field->selectionEnd = 3;
                                            w.field->selectionText = QStringLiteral("hel"); } },
        { "other element", [](World &w) { w.field->identity = QStringLiteral("other"); } },
        { "became a password", [](World &w) { w.field->password = true; } },
        { "modifier held", [](World &w) { w.modifier = true; } },
        { "clipboard taken", [](World &w) { w.stamp += 100; } },
        { "window gone", [](World &w) { w.windows.remove(kEditor); } },
        { "window stays behind", [](World &w) { w.windows.remove(kEditor); w.windows.insert(kEditor);
                                                 w.foreground = kOther; } },
    };
    for (const Case &c : cases) {
        world.with([&] {
            world.windows = { kHost, kEditor, kOther };
            world.foreground = kEditor;
            world.modifier = false;
            world.field = lineEdit(QStringLiteral("hello big world"), 6, 9);
        });
        const QString token = capture().second.value(QStringLiteral("token")).toString();
        ASSERT_FALSE(token.isEmpty()) << c.what;
        world.with([&] { world.foreground = kHost; });
        world.shown = 0;
        const bool clipboardTaken = QLatin1String(c.what) == QLatin1String("clipboard taken");
        const bool behind = QLatin1String(c.what) == QLatin1String("window stays behind");
        if (!clipboardTaken && !behind)
            world.with([&] { c.change(world); });
        if (clipboardTaken || behind) {
            // Changed after the host wrote the clipboard and called the window forward.
            std::optional<HostReply> got;
            QEventLoop loop;
            machine->paste(QVariantMap { { QStringLiteral("text"), QStringLiteral("large") },
                                         { QStringLiteral("token"), token } },
                           [&](const HostReply &r) { got = r; loop.quit(); });
            world.with([&] { c.change(world); });
            if (!got)
                loop.exec();
            EXPECT_EQ(got->value, QVariant(QStringLiteral("copied-only"))) << c.what;
        } else {
            EXPECT_EQ(paste(QStringLiteral("large"), token).value, QVariant(QStringLiteral("copied-only"))) << c.what;
        }
        EXPECT_TRUE(world.chords.isEmpty()) << c.what;
        EXPECT_EQ(world.clipboard, QStringLiteral("large")) << c.what;
        // A window that is gone is not waited for: the host window never left.
        const bool gone = QLatin1String(c.what) == QLatin1String("window gone");
        EXPECT_EQ(world.shown, gone ? 0 : 1) << c.what;
    }
}

TEST_F(CapturePasteTest, BusyWhileCapturingAndAClipboardThatCannotBeWritten)
{
    make({ .captureDeadline = 5s });
    machine->setExcludedApps(QVariantList {});
    world.field = lineEdit(QStringLiteral("x"));
    world.hang = true;
    QSignalSpy spy(machine.get(), &CapturePaste::toApplication);
    machine->startCapture();
    ASSERT_TRUE(machine->capturePending());
    const HostReply busy = paste(QStringLiteral("t"), QStringLiteral("1"));
    EXPECT_EQ(busy.kind, HostReply::Kind::Error);
    EXPECT_EQ(busy.code, QStringLiteral("busy"));
    EXPECT_EQ(busy.message, QStringLiteral("A capture or paste is already pending"));
    world.with([&] { world.hang = false; });
    ASSERT_TRUE(spy.wait(10000));

    world.clipboardWritable = false;
    const HostReply clip = paste(QStringLiteral("t"), QStringLiteral("1"));
    EXPECT_EQ(clip.code, QStringLiteral("clipboard"));
    EXPECT_EQ(clip.message, QStringLiteral("Clipboard is busy; try again"));
}
