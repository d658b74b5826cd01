// The news reader (sample feeds written for these tests: entities,
// multi-line elements, several tags on a line, the word filter, hostile
// input), the item click and the "Get News" download against a local
// server on 127.0.0.1.
#include "fRSSNews.h"

#include "Services.h"
#include "SettingsStore.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "orb_program_state.h"
#include "orb_qt_events.h"
#include "orb_test_env.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>

namespace {

// The vector starts empty for each call, so a test sees only the entries that its own feed
// produced.
std::vector<NewsEntry> Read(const QString& feed) {
    std::vector<NewsEntry> e;
    ReadNewsFeed(feed, e);
    return e;
}

// The item texts are escaped twice where a feed carries HTML inside XML: &amp;#39; becomes &#39;
// after one decoding and an apostrophe after the second. The first link is escaped once, so its
// &amp; becomes a plain & and nothing more. The channel's own title, link and description stand
// outside the items and must not turn up as an entry.
const char* const kSampleFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0">
  <channel>
    <title>Lunar news of the week</title>
    <link>https://news.example.org/</link>
    <description>The channel's own description, not an item</description>
    <item>
      <title>Crater&amp;#39;s rim mapped</title>
      <link>https://news.example.org/story?id=1&amp;lang=en</link>
      <description>A &amp;quot;new&amp;quot; map&amp;nbsp;of the rim &amp;raquo;</description>
    </item>
    <item>
      <title>Three-line story</title>
      <link>https://news.example.org/story?id=2</link>
      <description>The first line
        goes on here
        and ends here.</description>
    </item>
    <ITEM><Title>Tags in capitals</Title><LINK>http://news.example.org/3</LINK><Description>All on one line</Description></ITEM>
  </channel>
</rss>
)";

// Exactly three entries must come out, one for each item; a fourth would mean that the channel's
// own texts were taken for a story.
TEST(NewsReader, SampleFeedGivesItsItemsAsPlainText)
{
    const std::vector<NewsEntry> e = Read(QString::fromUtf8(kSampleFeed));
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Title.toStdString(), "Crater's rim mapped");
    EXPECT_EQ(e[0].Link.toStdString(), "https://news.example.org/story?id=1&lang=en");
    // Two rounds of decoding show here: &amp;quot; ends as a quotation mark, &amp;nbsp; as an
    // ordinary space, and &amp;raquo; as the two characters >>.
    EXPECT_EQ(e[0].Description.toStdString(), "A \"new\" map of the rim >>");
    // A description over three lines keeps all three, joined by single spaces.
    EXPECT_EQ(e[1].Description.toStdString(), "The first line goes on here and ends here.");
    // Several tags on one line, in any letter case.
    EXPECT_EQ(e[2].Title.toStdString(), "Tags in capitals");
    EXPECT_EQ(e[2].Link.toStdString(), "http://news.example.org/3");
    EXPECT_EQ(e[2].Description.toStdString(), "All on one line");
}

// The depth of escaping decides what counts as markup. &lt;p&gt; is a tag after one decoding and
// is dropped, while &amp;lt;not a tag&amp;gt; is still escaped at that point and must survive as
// visible text. Decoding everything before removing the tags would lose those words.
TEST(NewsReader, MarkupInsideTextsIsNeverShownOrFollowed)
{
    const QString feed = QStringLiteral(
        "<rss><channel><item><title><![CDATA[Title <b>bold</b> & <i>more</i>]]></title>"
        "<link>https://news.example.org/x</link>"
        "<description>&lt;p&gt;Seen &lt;img src=\"file:///etc/passwd\"&gt;from &lt;a href=\"javascript:alert(1)\"&gt;orbit"
        "&lt;/a&gt;&lt;/p&gt;&lt;script&gt;run()&lt;/script&gt; &amp;lt;not a tag&amp;gt;</description></item>"
        "<item><title>Hidden\x01 \u202Econtrol\u202C\tcharacters</title><description>x</description></item>"
        "</channel></rss>");
    const std::vector<NewsEntry> e = Read(feed);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Title.toStdString(), "Title bold & more");
    // Tags dropped (the picture and the script tag with them); escaped text
    // stays text.
    EXPECT_EQ(e[0].Description.toStdString(), "Seen from orbit run() <not a tag>");
    // The control character and the two direction marks leave nothing behind, and the tab counts
    // as a space, so that just one space stands between the words.
    EXPECT_EQ(e[1].Title.toStdString(), "Hidden control characters");
}

// The feed holds 50 items more than the cap, and the first of them has a title, a link and a
// description of 100000 characters each. This checks the cap on the number of entries and the caps
// on the single texts in one pass.
TEST(NewsReader, TextsAndItemsAreCapped)
{
    QString feed = QStringLiteral("<rss><channel>");
    const QString longText(100000, u'w');
    for (int i = 0; i < kMaxNewsItems + 50; ++i)
        feed += QStringLiteral("<item><title>%1</title><link>https://e.example/%2</link><description>%3</description></item>\n")
                    .arg(i == 0 ? longText : QString::number(i))
                    .arg(i == 0 ? longText : QString::number(i))
                    .arg(i == 0 ? longText : QStringLiteral("d"));
    // The channel is closed properly, so the missing items can only come from the cap and not from
    // a broken feed.
    feed += QStringLiteral("</channel></rss>");
    const std::vector<NewsEntry> e = Read(feed);
    ASSERT_EQ(e.size(), static_cast<std::size_t>(kMaxNewsItems));
    // Titles and descriptions are cut to exactly their limits, since a shortened text is still
    // readable. A shortened link would lead to another address, which is why it is treated
    // differently below.
    EXPECT_EQ(e[0].Title.size(), kMaxNewsTitleChars);
    EXPECT_EQ(e[0].Description.size(), kMaxNewsDescriptionChars);
    EXPECT_TRUE(e[0].Link.isEmpty());  // an overlong link is dropped, never cut
    // The item after the oversized one is read normally: cutting or dropping texts must not
    // disturb the reader's place in the feed.
    EXPECT_EQ(e[1].Title.toStdString(), "1");
}

TEST(NewsReader, AMegabyteOfAmpersandsIsReadAsText)
{
    // No "&" of it starts an entity; the time taken grows with the size
    // alone (news_bench measures 1 and 4 MiB).
    const QString feed = QStringLiteral("<rss><channel><item><title>&amp;&amp&#38;x</title><description>") +
                         QString(1024 * 1024, u'&') + QStringLiteral("</description></item></channel></rss>");
    const std::vector<NewsEntry> e = Read(feed);
    ASSERT_EQ(e.size(), 1u);
    // An entity needs its closing semicolon. Of "&amp;&amp&#38;x" the first and third parts each
    // become &, while the middle &amp has no semicolon and stays as written, which gives
    // "&&amp&x".
    EXPECT_EQ(e[0].Title.toStdString(), "&&amp&x");
    // The description is a full mebibyte of & characters, so what remains is the cap's worth of
    // them.
    EXPECT_EQ(e[0].Description, QString(kMaxNewsDescriptionChars, u'&'));
}

// An entry counts only once its item is closed. Whatever breaks the feed, complete items before
// the break are kept and the unfinished one is dropped. The rows are bare fragments without rss or
// channel tags, so the reader must find items without those around them.
TEST(NewsReader, BrokenFeedsKeepTheItemsBeforeTheBreak)
{
    struct Case {
        const char* name;
        const char* feed;
        std::size_t items;
        // Rows that leave this out expect "a" as the first title. The row with an item inside an
        // item sets "b", because the inner item discards what the outer one had collected.
        const char* firstTitle = "a";
    };
    const Case cases[] = {
        {"unclosed item at the end", "<item><title>a</title></item><item><title>b</title>", 1},
        {"unclosed title", "<item><title>a</title></item><item><title>b", 1},
        {"tag without its >", "<item><title>a</title></item><item <title>b</title></item", 1},
        {"stray < before a tag", "<<item><title>a</title></item>", 1},
        {"unclosed comment", "<item><title>a</title></item><!-- <item><title>b</title></item>", 1},
        {"comment hides an item", "<!-- <item><title>x</title></item> --><item><title>a</title></item>", 1},
        {"unclosed CDATA", "<item><title>a</title></item><item><title><![CDATA[b</title></item>", 1},
        {"item inside an item starts afresh", "<item><title>a</title><item><title>b</title></item>", 1, "b"},
        {"closing tag of another name", "<item><title>a</titles></title></item>", 1},
        {"empty", "", 0},
        {"only <", "<", 0},
    };
    for (const Case& c : cases) {
        const std::vector<NewsEntry> e = Read(QString::fromUtf8(c.feed));
        EXPECT_EQ(e.size(), c.items) << c.name;
        // The rows that expect no items have no title to compare, and reading e[0] of an empty
        // vector would be undefined.
        if (!e.empty()) {
            EXPECT_EQ(e[0].Title.toStdString(), c.firstTitle) << c.name;
        }
    }
}

// No particular entries are expected here, only limits that must hold for whatever comes in.
// Returning from Read in every round is itself part of the test.
TEST(NewsReader, RandomBytesNeverBreakTheReader)
{
    // Bytes from a fixed seed, mixed with pieces of markup: the reader ends,
    // keeps its caps and never gives a text with a control character.
    std::mt19937 rng(20240611);
    // Random bytes alone would hardly ever form a tag. Whole tags and pieces such as "&#", "<!--"
    // and "]]>" bring the reader into its item, comment, CDATA and entity handling, often in an
    // order that makes no sense.
    const std::vector<std::string> pieces = {"<item>", "</item>", "<title>", "</title>", "<description>",
                                             "</description>", "<link>", "</link>", "<![CDATA[", "]]>",
                                             "<!--", "-->", "&amp;", "&#", ";", "<", ">", "\n"};
    for (int round = 0; round < 300; ++round) {
        std::string s;
        // A round has 0 to 3999 steps, so an empty feed is possible too. The generator's numbers
        // are reduced with % and not through a standard distribution, whose results may differ
        // between libraries; the same seed thus gives the same feeds everywhere.
        const int n = static_cast<int>(rng() % 4000);
        for (int i = 0; i < n; ++i) {
            // About one step in three adds a piece of markup; the others add one byte of any
            // value, including zero bytes and broken UTF-8, which the conversion to QString turns
            // into replacement characters.
            if (rng() % 3 == 0) s += pieces[rng() % pieces.size()];
            else s += static_cast<char>(rng() % 256);
        }
        const std::vector<NewsEntry> e = Read(QString::fromUtf8(s));
        ASSERT_LE(e.size(), static_cast<std::size_t>(kMaxNewsItems));
        for (const NewsEntry& x : e) {
            ASSERT_LE(x.Title.size(), kMaxNewsTitleChars);
            ASSERT_LE(x.Description.size(), kMaxNewsDescriptionChars);
            // 0x20 is the space, so the check also rules out tabs and line breaks: titles and
            // descriptions must come out as single lines.
            for (QChar c : x.Title + x.Description) ASSERT_GE(c.unicode(), 0x20);
        }
    }
}

TEST(NewsReader, WordFilterLooksAtDescriptionsInAnyLetterCase)
{
    // The first two entries and the fourth have a filtered word in the description and go. The
    // third has one in its title alone and stays, which shows that titles are not searched.
    std::vector<NewsEntry> e = {
        {QStringLiteral("Rings"), {}, QStringLiteral("Pictures of saturn from orbit")},
        {QStringLiteral("More rings"), {}, QStringLiteral("SaTuRn again")},
        {QStringLiteral("Saturn in the title only"), {}, QStringLiteral("A lunar story")},
        {QStringLiteral("Bay"), {}, QStringLiteral("Fog over Half Moon Bay")},
        {QStringLiteral("Kept"), {}, QStringLiteral("Mare Imbrium")},
    };
    // The filter changes the vector in place and keeps the order of the entries that remain.
    ApplyNewsWordFilter(e);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Title.toStdString(), "Saturn in the title only");
    EXPECT_EQ(e[1].Title.toStdString(), "Kept");
}

// The function gets the text of the clicked line and returns the index of the entry it belongs to,
// or nothing. The sample texts overlap on purpose: "Shared words" is the third entry's title and
// also part of the first entry's description.
TEST(NewsClick, ClickedLineFindsTitleThenDescription)
{
    const std::vector<NewsEntry> e = {
        {QStringLiteral("First"), QStringLiteral("https://a.example/1"), QStringLiteral("Shared words here")},
        {QStringLiteral("Second"), QStringLiteral("https://a.example/2"), QStringLiteral("More shared words here too")},
        {QStringLiteral("Shared words"), QStringLiteral("https://a.example/3"), QStringLiteral("x")},
    };
    EXPECT_EQ(NewsEntryForLine(e, QStringLiteral("Second")), 1u);
    EXPECT_EQ(NewsEntryForLine(e, QStringLiteral("Shared words")), 2u);   // a title wins over descriptions
    EXPECT_EQ(NewsEntryForLine(e, QStringLiteral("words here")), 0u);     // the first description holding it
    // Every description contains the empty string, so without a rule of its own a click on a blank
    // line would open the first story.
    EXPECT_EQ(NewsEntryForLine(e, QString()), std::nullopt);
    EXPECT_EQ(NewsEntryForLine(e, QStringLiteral("nowhere")), std::nullopt);
}

TEST(NewsClick, OnlyWebLinksAreOpenedAndTheyArePercentEncoded)
{
    const QString server = QStringLiteral("https://gloamfield.example.com");
    // The story's address travels as the value of the file parameter. Its own ?, & and # have to
    // be encoded, or they would end or split that value and the server would get only part of the
    // address.
    EXPECT_EQ(NewsRedirectUrl(server, QStringLiteral("https://news.example.org/a?x=1&y=2#top")).toStdString(),
              "https://gloamfield.example.com/redirect.php?file="
              "https%3A%2F%2Fnews.example.org%2Fa%3Fx%3D1%26y%3D2%23top");
    // The scheme is recognised in any letter case, and the address is passed on as the feed
    // spelled it.
    EXPECT_EQ(NewsRedirectUrl(server, QStringLiteral("HTTP://news.example.org/b")).toStdString(),
              "https://gloamfield.example.com/redirect.php?file=HTTP%3A%2F%2Fnews.example.org%2Fb");
    for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "ftp://news.example.org/x", "news.example.org",
                            "", "http://", "data:text/html,hi"})
        EXPECT_TRUE(NewsRedirectUrl(server, QString::fromLatin1(bad)).isEmpty()) << bad;
    EXPECT_EQ(NewsFileUrl(server, QStringLiteral("moon.rss")).toStdString(),
              "https://gloamfield.example.com/grouper/rsscache/moon.rss");
}

// The stored value is used only when it is an http or https address; anything else, the empty
// value included, gives the built-in server.
TEST(NewsServerSetting, OnlyAWebAddressReplacesTheMakersServer)
{
    QTemporaryDir dir;
    // The settings object is shared by the whole program, so the test points it at a temporary
    // file and puts the earlier path back at the end.
    const QString saved = ProgramSettings().FilePath();
    ProgramSettings().SetFilePath(dir.filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(ProgramSettings().CreateKey(SettingsKeyName));
    struct Case {
        const char* stored;
        const char* server;
    };
    // The second row ends in a slash and comes back without it. Paths such as
    // /grouper/rsscache/moon.rss begin with their own slash, so keeping it would double the slash
    // in the address.
    const Case cases[] = {
        {"", "https://gloamfield.example.com"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"https://news.example.org", "https://news.example.org"},
        {"file:///etc", "https://gloamfield.example.com"},
        {"javascript:alert(1)", "https://gloamfield.example.com"},
        {"not an address", "https://gloamfield.example.com"},
    };
    for (const Case& c : cases) {
        ProgramSettings().WriteValue(SettingsKeyName, QStringLiteral("NewsServer"), QString::fromLatin1(c.stored));
        EXPECT_EQ(NewsServer().toStdString(), c.server) << c.stored;
    }
    ProgramSettings().SetFilePath(saved);
}

// ---- the window and the download ---------------------------------------------

QByteArray Feed(const QString& title, const QString& link = QStringLiteral("https://news.example.org/1")) {
    // Builds a feed with a single item whose description is "About " and its title, so a test can
    // find both lines from the title alone. The two-argument arg fills both places in one pass, so
    // a % sign inside the title is not taken for a place to fill.
    return QStringLiteral("<rss><channel><title>c</title><item><title>%1</title><link>%2</link>"
                          "<description>About %1</description></item></channel></rss>")
        .arg(title, link)
        .toUtf8();
}

// A small HTTP/1.1 server on 127.0.0.1 run by the download's own event loop.
// Each path answers as its entry in `routes` says.
class NewsServerStub : public QObject {
public:
    // The defaults describe a plain, complete answer. Tests fill the fields by position, so a new
    // field belongs at the end, or their lists change meaning.
    struct Answer {
        QByteArray status = "200 OK";
        QByteArray body;
        qsizetype announced = -1;  // Content-Length when not the body's size
        int trickleMs = 0;         // when above 0: the body 8 bytes at a time, one piece every trickleMs
        bool endless = false;      // the body repeated without end, as fast as the client takes it
        bool silent = false;       // the request is read and never answered
    };
    NewsServerStub() {
        // Port 0 lets the system choose a free port, so that test runs side by side do not
        // collide; Base() reports the chosen one.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                sockets_.emplace_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { OnRequest(s); });
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    std::map<QByteArray, Answer> routes;
    std::vector<QByteArray> requested;
    // It is called with the request already recorded but the route not yet looked up, so a hook
    // may also change the answer about to be sent.
    std::function<void()> onRequest;  // runs inside the transfer, before the answer

private:
    void OnRequest(QTcpSocket* s) {
        // A request may arrive in several pieces. They are gathered per socket until the blank
        // line that ends the headers, because answering each readyRead could answer one request
        // twice.
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        // The request line reads "GET /path HTTP/1.1", so the second word is the path.
        const QByteArray path = buf.split(' ').value(1);
        buf.clear();
        requested.push_back(path);
        if (onRequest) onRequest();
        const auto it = routes.find(path);
        // A path without a route gets a complete 404 answer, so a test need not list the files it
        // expects to fail.
        const Answer a = it != routes.end() ? it->second : Answer{"404 Not Found", "missing"};
        // The socket stays open without a byte sent, so only the client's own time limit can end
        // the transfer.
        if (a.silent) return;
        if (a.endless) {
            // Chunked transfer carries no total length, so the client cannot turn the body away on
            // its announced size and has to count what arrives.
            s->write("HTTP/1.1 " + a.status + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            // The timer is a child of the socket and goes with it, so it cannot fire for a socket
            // that no longer exists.
            auto* t = new QTimer(s);
            // A chunk is its length in hexadecimal, a line break, the data and another line break:
            // a body of 16384 bytes starts with "4000". The zero-length chunk that would end the
            // body is never sent.
            const QByteArray chunk = QByteArray::number(a.body.size(), 16) + "\r\n" + a.body + "\r\n";
            // Each tick fills the unsent data up to 64 KiB and returns to the event loop. Without
            // that bound the loop would never let the client run, as both share this thread.
            QObject::connect(t, &QTimer::timeout, s, [this, s, t, chunk] {
                if (s->state() != QAbstractSocket::ConnectedState) {
                    t->stop();
                    ++endlessEnded;
                    return;
                }
                while (s->bytesToWrite() < 64 * 1024) s->write(chunk);
            });
            t->start(1);
            return;
        }
        // An announced length above the body's size makes a cut transfer: with 5000 announced and
        // 30 bytes sent, the connection closes while the client still expects 4970.
        const qsizetype length = a.announced >= 0 ? a.announced : a.body.size();
        const QByteArray head =
            "HTTP/1.1 " + a.status + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
        if (a.trickleMs <= 0) {
            s->write(head + a.body);
            s->flush();
            // The socket closes only after the waiting bytes have been written, so the answer is
            // not cut short here.
            s->disconnectFromHost();
            return;
        }
        s->write(head);
        auto* t = new QTimer(s);
        // The lambda owns a copy of the body and its own position, because the answer is a local
        // that is gone by the first tick; it is mutable so that the position can advance.
        QObject::connect(t, &QTimer::timeout, s, [this, s, t, body = a.body, sent = qsizetype(0)]() mutable {
            // The client has gone before the end. This path and the one for a finished body both
            // stop the timer, so an answer is counted once.
            if (s->state() != QAbstractSocket::ConnectedState) {
                t->stop();
                ++trickleEnded;
                return;
            }
            s->write(body.mid(sent, 8));
            // The last piece may be shorter than 8 bytes. A body of 20 bytes goes out as 8, 8 and
            // 4, and the position of 24 then ends it.
            sent += 8;
            if (sent >= body.size()) {
                t->stop();
                s->disconnectFromHost();
                ++trickleEnded;
            }
        });
        t->start(a.trickleMs);
    }

public:
    int trickleEnded = 0;  // trickled answers sent whole or cut off by the client
    int endlessEnded = 0;  // endless answers cut off by the client

private:
    // The order matters on destruction: members go in reverse, so the sockets are deleted before
    // the server that is their Qt parent. The other way round, the server would delete them first
    // and the unique_ptrs would delete them again.
    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

// Each test gets its own window, temporary news folder and server. TearDown runs before the
// members are destroyed, so the window is gone before the folder and the server it uses.
class NewsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppDir = QString::fromStdString(orbtest::RuntimeDir());
        window = CreateForm<TRSSNews>();
        // The window is pointed at the temporary folder and the local server before a test touches
        // it, so no test reads the user's news or reaches the real server.
        window->Folder = dir.path();
        window->Server = server.Base();
    }
    // A test may have closed the window, which deletes it. The QPointer is then null, and deleting
    // null does nothing.
    void TearDown() override { delete window; }
    // "Get News" runs on the event loop: the click returns at once.
    void GetNewsAndWait() {
        window->lblGetNewsClick();
        // The client and the server share one thread, so the wait has to run the event loop; a
        // blocking wait would keep the server from answering.
        ASSERT_TRUE(orbtest::WaitFor([&] { return !window->Downloading(); }));
    }
    // The news fetched before: both files good.
    void WriteGoodFiles() {
        WriteFile(QStringLiteral("moon.rss"), Feed(QStringLiteral("Good moon")));
        WriteFile(QStringLiteral("lunar.rss"), Feed(QStringLiteral("Good lunar")));
    }
    void WriteFile(const QString& name, const QByteArray& data) {
        QFile f(dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QByteArray FileBytes(const QString& name) const {
        QFile f(dir.path() + u'/' + name);
        // A missing file gives a marker text rather than empty bytes, so a failed comparison tells
        // a missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QStringList Titles() const {
        QStringList t;
        for (const NewsEntry& e : window->Entries) t << e.Title;
        return t;
    }
    orbtest::ScopedProgramState state;
    orbtest::ScopedHome home;  // the news window makes the user's data folder
    QTemporaryDir dir;
    NewsServerStub server;
    QPointer<TRSSNews> window;
    ScopedMessageLog messages;
};

TEST_F(NewsWindowTest, OnlyTheNewsFileThatExistsIsShown)
{
    // Only the second of the two news files exists; the missing moon.rss must neither add an entry
    // nor hide the other file's news.
    WriteFile(QStringLiteral("lunar.rss"), Feed(QStringLiteral("From lunar.rss")));
    window->DisplayNews();
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("From lunar.rss")});
    EXPECT_EQ(window->reRSSNews->document()->firstBlock().text().toStdString(), "From lunar.rss");
    // With neither file the box says how to fetch them.
    QFile::remove(dir.path() + QStringLiteral("/lunar.rss"));
    // Calling it again reads the folder afresh, so the entry from the deleted file must be gone.
    window->DisplayNews();
    EXPECT_TRUE(window->Entries.empty());
    EXPECT_TRUE(window->reRSSNews->Text().contains(QStringLiteral("Get News")));
}

// The two items differ in whether their link may be opened. The whole way is covered: from a point
// in the text to its line, from the line to the entry, and from the entry to the redirect address.
TEST_F(NewsWindowTest, ClickingATitleOpensItsPageThroughTheRedirect)
{
    WriteFile(QStringLiteral("moon.rss"), Feed(QStringLiteral("Safe"), QStringLiteral("https://news.example.org/s")));
    WriteFile(QStringLiteral("lunar.rss"), Feed(QStringLiteral("Unsafe"), QStringLiteral("file:///etc/passwd")));
    window->DisplayNews();
    std::vector<QString> opened;
    PlatformServices fake;
    // Addresses are collected in a list instead of going to a browser, for as long as the scoped
    // replacement lives.
    fake.OpenUrl = [&](const QString& u) { opened.push_back(u); };
    ScopedServices urls(fake);
    window->resize(window->size());
    // Finds the paragraph with exactly this text and clicks two pixels to the right of its start,
    // so the point falls on the text. A missing line is reported as a failure; otherwise a line
    // that was never shown would look like a link that was refused.
    const auto clickBlock = [&](const QString& text) {
        for (QTextBlock b = window->reRSSNews->document()->firstBlock(); b.isValid(); b = b.next())
            if (b.text() == text) {
                QTextCursor c(b);
                const QRect r = window->reRSSNews->cursorRect(c);
                window->OpenItemAt(r.center() + QPoint(2, 0));
                return;
            }
        ADD_FAILURE() << "no line " << text.toStdString();
    };
    clickBlock(QStringLiteral("Safe"));
    clickBlock(QStringLiteral("About Safe"));
    clickBlock(QStringLiteral("Unsafe"));
    // Three clicks give two addresses: the title and the description of the first story lead to
    // the same page, and the file: link opens nothing.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toStdString(), server.Base().toStdString() +
                                           "/redirect.php?file=https%3A%2F%2Fnews.example.org%2Fs");
    EXPECT_EQ(opened[1], opened[0]);
}

TEST_F(NewsWindowTest, GetNewsReplacesBothFilesAndShowsThem)
{
    // Only moon.rss exists beforehand, so the test covers both replacing an old file and creating
    // a new one.
    WriteFile(QStringLiteral("moon.rss"), Feed(QStringLiteral("Old moon")));
    server.routes["/grouper/rsscache/moon.rss"] = {"200 OK", Feed(QStringLiteral("New moon"))};
    server.routes["/grouper/rsscache/lunar.rss"] = {"200 OK", Feed(QStringLiteral("New lunar"))};
    GetNewsAndWait();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(FileBytes(QStringLiteral("moon.rss")), Feed(QStringLiteral("New moon")));
    // The entries follow the order of the files, moon.rss before lunar.rss, whichever is older on
    // disk.
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("New moon"), QStringLiteral("New lunar")}));
    EXPECT_EQ(window->ProgressBar1->Max(), 10000);
    EXPECT_FALSE(window->Downloading());
    // Nothing but the two news files is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("lunar.rss"), QStringLiteral("moon.rss")}));
}

TEST_F(NewsWindowTest, FailedOrInterruptedDownloadsSayItOnceAndKeepTheLastGoodFiles)
{
    struct Case {
        const char* name;
        NewsServerStub::Answer moon;
    };
    // The last row arrives complete and with status 200, so only a look at the content can tell
    // that it is no feed. The 30 bytes of the interrupted row end right after the channel's title,
    // before its item begins.
    const Case cases[] = {
        {"server error page", {"500 Internal Server Error", "<html>oops</html>"}},
        {"not found", {"404 Not Found", "missing"}},
        {"interrupted transfer", {"200 OK", Feed(QStringLiteral("Half")).left(30), 5000}},
        {"an answer that is not a feed", {"200 OK", "<html><body>Sign in to the network</body></html>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        // Both files are written again for each row, so damage done by one row cannot carry over
        // into the next.
        WriteGoodFiles();
        server.routes["/grouper/rsscache/moon.rss"] = c.moon;
        server.routes["/grouper/rsscache/lunar.rss"] = {"404 Not Found", "missing"};
        GetNewsAndWait();
        // Both downloads fail in every row, yet the failures are gathered into a single box.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].Caption.toStdString(), "Orbelline Pro Error");
        EXPECT_TRUE(messages.Messages()[0].Text.contains(QStringLiteral("moon.rss")));
        EXPECT_EQ(FileBytes(QStringLiteral("moon.rss")), Feed(QStringLiteral("Good moon")));
        EXPECT_EQ(FileBytes(QStringLiteral("lunar.rss")), Feed(QStringLiteral("Good lunar")));
        EXPECT_EQ(Titles(), (QStringList{QStringLiteral("Good moon"), QStringLiteral("Good lunar")}));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
}

// An error answer whose body never ends is given up at its status line, and
// the box names the answer; a news file past the size cap is cut off. Both
// files are fetched in turn; the last good files stay and nothing else is
// left in the folder.
TEST_F(NewsWindowTest, EndlessAnswersEndAtOnceAndTheBoxSaysWhatTheServerAnswered)
{
    // A body of 16 KiB reaches the cap of 4194304 bytes quickly: with the 14 characters of the
    // opening tags a chunk holds 16398 bytes, so the 256th passes the cap.
    const QByteArray filler(16 * 1024, 'x');
    struct Case {
        const char* name;
        NewsServerStub::Answer moon, lunar;
        const char* lines;  // the box's lines after its first paragraph
    };
    const Case cases[] = {
        {"an endless 404 and a 500",
         {"404 Not Found", filler, -1, 0, true},
         {"500 Internal Server Error", "<html>oops</html>"},
         "moon.rss: the server answered 404 Not Found\r\nlunar.rss: the server answered 500 Internal Server Error"},
        {"an endless 200 past the cap",
         {"200 OK", "<rss><channel>" + filler, -1, 0, true},
         {"200 OK", Feed(QStringLiteral("New lunar"))},
         "moon.rss: the file is larger than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        WriteGoodFiles();
        server.routes["/grouper/rsscache/moon.rss"] = c.moon;
        server.routes["/grouper/rsscache/lunar.rss"] = c.lunar;
        // The server's counter runs on over the rows, so each row compares it with its value at
        // the start.
        const int endedBefore = server.endlessEnded;
        GetNewsAndWait();
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].Text.toStdString(),
                  "The news could not be fetched; the news fetched before is shown.\r\n\r\n" + std::string(c.lines));
        EXPECT_EQ(FileBytes(QStringLiteral("moon.rss")), Feed(QStringLiteral("Good moon")));
        // The files are handled independently: in the second row the new lunar.rss is kept
        // although moon.rss failed in the same run.
        const QByteArray lunar = c.lunar.status == "200 OK" ? Feed(QStringLiteral("New lunar"))
                                                            : Feed(QStringLiteral("Good lunar"));
        EXPECT_EQ(FileBytes(QStringLiteral("lunar.rss")), lunar);
        // Hidden files are listed too, so a partial download left under a dotted name would be
        // noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("lunar.rss"), QStringLiteral("moon.rss")}));
        // The server notices the dropped connection on a later timer tick, possibly after the
        // window has finished, so the test waits for it.
        ASSERT_TRUE(orbtest::WaitFor([&] { return server.endlessEnded > endedBefore; }));
    }
}

// A server that never answers and a file cut short: the box says what
// happened to each, and whether news fetched before is shown instead.
TEST_F(NewsWindowTest, ASilentServerAndAShortFileAreToldAsSuch)
{
    // The limit is set on the window before the fetch starts, which keeps the test short; the same
    // number has to appear in the box's text.
    window->Limits.stallTimeoutMs = 300;  // the program waits 20 seconds
    server.routes["/grouper/rsscache/moon.rss"] = {"200 OK", "", -1, 0, false, true};
    server.routes["/grouper/rsscache/lunar.rss"] = {"200 OK", Feed(QStringLiteral("Half")).left(30), 5000};
    const std::string lines = "moon.rss: the server did not answer within 300 ms\r\n"
                              "lunar.rss: the file arrived incomplete (30 of 5000 bytes)";
    struct Case {
        const char* what;
        bool earlierFiles;
        std::string first;  // the box's first paragraph
    };
    const Case cases[] = {
        {"news fetched before", true, "The news could not be fetched; the news fetched before is shown."},
        {"no news fetched before", false, "The news could not be fetched, and none was fetched before."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        // The files are removed first because the row before may have left its own; the second row
        // depends on an empty folder.
        QFile::remove(dir.path() + QStringLiteral("/moon.rss"));
        QFile::remove(dir.path() + QStringLiteral("/lunar.rss"));
        if (c.earlierFiles) WriteGoodFiles();
        GetNewsAndWait();
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].Text.toStdString(), c.first + "\r\n\r\n" + lines);
        EXPECT_EQ(Titles(), c.earlierFiles ? (QStringList{QStringLiteral("Good moon"), QStringLiteral("Good lunar")})
                                           : QStringList{});
        // With nothing fetched before, a failed run must leave the folder empty, without even a
        // partial file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.earlierFiles ? 2 : 0);
    }
}

TEST_F(NewsWindowTest, AnUnreachableServerGivesOneBox)
{
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        // Listening for a moment gives a port number that was free just now; a fixed number might
        // belong to another program.
        window->Server = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    }  // the port is closed again: every connection is refused
    GetNewsAndWait();
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(NewsWindowTest, GetNewsDoesNotStartTwiceWhileOneRuns)
{
    server.routes["/grouper/rsscache/moon.rss"] = {"200 OK", Feed(QStringLiteral("m"))};
    server.routes["/grouper/rsscache/lunar.rss"] = {"200 OK", Feed(QStringLiteral("l"))};
    int nested = 0;
    // The hook runs while the window waits for this very answer, so the second click falls in the
    // middle of a fetch.
    server.onRequest = [&] {
        EXPECT_TRUE(window->Downloading());
        ++nested;
        window->lblGetNewsClick();  // a second click while the first fetch runs
    };
    GetNewsAndWait();
    // The hook ran once for each file. Had a nested click started another fetch, there would be
    // more than two requests.
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(server.requested.size(), 2u);
    EXPECT_FALSE(window->Downloading());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(NewsWindowTest, TheProgramStaysInUseWhileASlowServerTrickles)
{
    // About 2 s per file: 8 bytes every 60 ms.
    const QByteArray moon = Feed(QStringLiteral("Slow moon")), lunar = Feed(QStringLiteral("Slow lunar"));
    // The body arrives over many turns of the event loop, which leaves time to use the rest of the
    // program during the fetch.
    server.routes["/grouper/rsscache/moon.rss"] = {"200 OK", moon, -1, 60};
    server.routes["/grouper/rsscache/lunar.rss"] = {"200 OK", lunar, -1, 60};
    window->lblGetNewsClick();
    // The click came back at once, with the fetch under way.
    ASSERT_TRUE(window->Downloading());
    EXPECT_TRUE(window->ProgressBar1->Visible());

    // Meanwhile another window takes typing, timers fire and the bar moves.
    QLineEdit other;
    other.show();
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    ASSERT_TRUE(orbtest::WaitFor([&] { return window->ProgressBar1->Position() > 0; }));
    for (const QString& key : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        // The typed letter comes from the event's text; the key code is the same for all three.
        // The event queue takes ownership of the posted event, so it must be made with new and not
        // deleted here.
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, key));
        orbtest::WaitFor([&] { return other.text().endsWith(key); });
    }
    EXPECT_EQ(other.text().toStdString(), "abc");
    // This makes the typing count: had the fetch already ended, the test would show nothing about
    // using the program during it.
    EXPECT_TRUE(window->Downloading());
    EXPECT_GT(ticks, 0);
    EXPECT_LT(window->ProgressBar1->Position(), moon.size());

    ASSERT_TRUE(orbtest::WaitFor([&] { return !window->Downloading(); }));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(window->ProgressBar1->Visible());
    EXPECT_EQ(FileBytes(QStringLiteral("moon.rss")), moon);
    EXPECT_EQ(Titles(), (QStringList{QStringLiteral("Slow moon"), QStringLiteral("Slow lunar")}));
}

TEST_F(NewsWindowTest, ClosingTheWindowMidDownloadStopsItAndKeepsTheFiles)
{
    WriteGoodFiles();
    server.routes["/grouper/rsscache/moon.rss"] = {"200 OK", Feed(QStringLiteral("Never shown")), -1, 60};
    window->Show();
    window->lblGetNewsClick();
    // Part of the file has to arrive first, so that the close interrupts a running transfer and
    // not one that has yet to begin.
    ASSERT_TRUE(orbtest::WaitFor([&] { return window->ProgressBar1->Position() > 0; }));
    window->Close();  // as the close button does
    // Closing also deletes the window, and the QPointer turning null is how the test sees it.
    ASSERT_TRUE(orbtest::WaitFor([&] { return window.isNull(); }));
    // The server sees the connection dropped; nothing follows it.
    ASSERT_TRUE(orbtest::WaitFor([&] { return server.trickleEnded == 1; }));
    // Events already due are handled before the checks, so a late message box or file write would
    // still be caught.
    orbtest::HandleDueEvents();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(FileBytes(QStringLiteral("moon.rss")), Feed(QStringLiteral("Good moon")));
    EXPECT_EQ(FileBytes(QStringLiteral("lunar.rss")), Feed(QStringLiteral("Good lunar")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("lunar.rss"), QStringLiteral("moon.rss")}));
    EXPECT_EQ(server.requested.size(), 1u);  // lunar.rss was never asked for
}

}  // namespace
