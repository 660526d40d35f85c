// What a click on each of the twenty launcher buttons and the three browser
// actions does, against the addresses and notices the services expect, byte for
// byte. The expected
// notices spell their non-ASCII punctuation as UTF-8 escapes so that a
// full-width comma cannot pass for a half-width one.

#include "controlnamed.h"
#include "core/servicehosts.h"

#include <QSet>
#include <QTest>

using tarnelo::ClickAction;
using tarnelo::ControlDefinition;
using tarnelo::testing::controlNamed;

// Registering ClickAction lets the data functions use it as a column type and lets QFETCH read it
// back out of a row.
Q_DECLARE_METATYPE(tarnelo::ClickAction)

namespace {

// The one mobile log-in page every reveal button opens.
const QByteArray mobileLogin = "http://qzs.qq.com/qzone/mobile/login.html";
// Buttons 15 and 16 share this page and this notice, and sharedRows checks that they still do.
const QByteArray page3366 = "http://www.3366.com/act/a20101020light/";
const QByteArray notice3366 = "进入3366个人中心签到一次获得1点或以上的成长值即可前往手动点亮!";
// Buttons 17 and 18 share this page but keep notices of their own, so only the address is held in
// one place.
const QByteArray gameLifePage = "http://gamelife.qq.com/active/activation.shtml";

// The host part of an absolute address: between "://" and the first "/", "?" or "#".
QByteArray hostOf(const QByteArray &address)
{
    const qsizetype start = address.indexOf("://");
    if (start < 0)
        return {};
    qsizetype end = start + 3;
    while (end < address.size() && address[end] != '/' && address[end] != '?' && address[end] != '#')
        ++end;
    return address.mid(start + 3, end - start - 3);
}

// The set is built from explicit pointer and length because a string_view need not end in a zero
// byte. If hosts::all lists a host twice, the two copies become one entry, which makes the set
// smaller than the list.
QSet<QByteArray> knownHosts()
{
    QSet<QByteArray> set;
    for (std::string_view host : tarnelo::hosts::all)
        set.insert(QByteArray(host.data(), qsizetype(host.size())));
    return set;
}

// Returns whatever controlNamed gives for the launcher window, possibly null. Most callers check
// the result with QVERIFY before using it; the lambdas in sharedRows use it directly.
const ControlDefinition *launcherControl(const char *name)
{
    return controlNamed(tarnelo::launcherWindowDefinition(), name);
}

// Every address a click can use, launcher pages and action requests alike.
QList<QByteArray> allAddresses()
{
    // The launcher's controls come first and then the browser's, each in list order. With twenty
    // launcher buttons and three browser actions, the result holds 23 addresses, and
    // everyAddressIsAsciiOnAKnownHost expects exactly that count.
    QList<QByteArray> addresses;
    for (const auto *window : {&tarnelo::launcherWindowDefinition(), &tarnelo::browserWindowDefinition()}) {
        for (const ControlDefinition &control : window->controls) {
            if (control.click != ClickAction::None)
                addresses << QByteArray(control.address);
        }
    }
    return addresses;
}

// A byte passes only if it lies strictly between space (0x20) and DEL (0x7f). Space, control bytes
// and every byte of a UTF-8 sequence fail whether char is signed or not, since those bytes are
// either negative or at least 0x80. An empty address also fails.
bool isPrintableAscii(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (c <= 0x20 || c >= 0x7f)
            return false;
    }
    return !bytes.isEmpty();
}

} // namespace

class TestClickActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void guideRows_data();
    void guideRows();
    void guideAddressEnds_data();
    void guideAddressEnds();
    void sharedRows();
    void noClickOnOtherControls();
    void everyAddressIsAsciiOnAKnownHost();
    void everyKnownHostIsUsed();
    void actionRows_data();
    void actionRows();
};

// The data tag is the button's name, and the index is zero-based, so "按钮10" carries 9. Reveal rows
// expect an empty notice; each Guide row expects its own text.
void TestClickActions::guideRows_data()
{
    QTest::addColumn<int>("index"); // in the order 按钮1 .. 按钮20
    QTest::addColumn<ClickAction>("kind");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("notice"); // UTF-8

    // Short local names for the two kinds keep each row on few lines.
    const auto guide = ClickAction::Guide;
    const auto reveal = ClickAction::Reveal;
    // The trailing "?" is part of the expected bytes; guideAddressEnds checks it again on its own.
    QTest::newRow("按钮1") << 0 << guide << QByteArray("http://imgcache.qq.com/qzone/reg/reg1.html?")
                           << QByteArray("先登陆自己的QQ空间,填写好信息后点确认即可瞬间点亮图标!");
    QTest::newRow("按钮2")
        << 1 << guide
        << QByteArray("http://mail.qq.com/cgi-bin/frame_html?sid=KD52-Rtoa-h8n3cE&r=e0d48b6c93f2a057d1c8e6b40f9a2d13")
        << QByteArray("成功登陆了QQ邮箱之后,在顶部找到[设置]-[常规]- 往下拽 - [\xE2\x88\x9A]在QQ中就可以点亮邮箱图标");
    QTest::newRow("按钮3") << 2 << guide << QByteArray("http://web.qq.com")
                           << QByteArray("在WEB.QQ.COM里成功登陆QQ即可点亮图标!");
    QTest::newRow("按钮4") << 3 << guide
                           << QByteArray(
                                  "http://3g.qq.com/p?i_url=http%3A%2F%2Fpt.3g.qq.com%2Fs%3Faid%3DnLogin3gqq%26auto%3D1"
                                  "%26g_f%3D1796%26sid%3DQm7tVrHs2NcYpe_Jo4GzLa9w")
                           << QByteArray("成功登陆3GQQ后即可点亮手机QQ图标");
    QTest::newRow("按钮5") << 4 << guide << QByteArray("http://my.soso.com/xuetang/light?pid=w.my.light&ch=w.my.light")
                           << QByteArray("分数达到即可点亮图标");
    QTest::newRow("按钮6") << 5 << guide << QByteArray("http://baike.soso.com/mySet.htm")
                           << QByteArray("随便写个词条发布审核完后即可点亮图标");
    // Buttons 7, 8 and 19 are the three Reveal rows, and all three open the same page.
    QTest::newRow("按钮7") << 6 << reveal << mobileLogin << QByteArray();
    QTest::newRow("按钮8") << 7 << reveal << mobileLogin << QByteArray();
    // The expected address ends in a bare "%", and guideAddressEnds pins that last character as it
    // stands.
    QTest::newRow("按钮9") << 8 << guide
                           << QByteArray(
                                  "http://xui.ptlogin2.qq.com/div/qlogin_div.html?lang=2052&flag2=20&u1=http%3A%2F%")
                           << QByteArray("登陆QQ相册首页后,创建一个相册即可点亮!");
    QTest::newRow("按钮10") << 9 << guide << QByteArray("http://home.qq.com/")
                            << QByteArray("随便选个东西,然后点保存,重启QQ可以发现图标已经点亮!");
    QTest::newRow("按钮11") << 10 << guide << QByteArray("http://shuqian.qq.com/post/?21.54.50.296.0.12461694385765365")
                            << QByteArray("登陆后连续收藏10个网址,重启QQ点亮图标!");
    QTest::newRow("按钮12") << 11 << guide
                            << QByteArray(
                                   "https://www.tenpay.com/v2/register/qq.shtml?ADTAG=TENPAY_V2.REGISTER.GUIDE_REG")
                            << QByteArray("填写信息后点下一步,重启QQ点亮图标!");
    QTest::newRow("按钮13") << 12 << guide << QByteArray("http://sl.qq.com/act/a20110304dltb/")
                            << QByteArray("进入游戏创建一个游戏角色即可一秒手动点亮!");
    QTest::newRow("按钮14") << 13 << guide << QByteArray("http://xiaoxiong.qq.com/act/adopt/")
                            << QByteArray("任意免费领养一只熊熊\xEF\xBC\x88男生/女生\xEF\xBC\x89即可立马自动点亮图标!");
    QTest::newRow("按钮15") << 14 << guide << page3366 << notice3366;
    QTest::newRow("按钮16") << 15 << guide << page3366 << notice3366;
    QTest::newRow("按钮17") << 16 << guide << gameLifePage
                            << QByteArray(
                                   "进入腾讯游戏人生主页猛击\xE2\x80\x98立即激活\xE2\x80\x99按钮即可一键自动点亮!");
    QTest::newRow("按钮18") << 17 << guide << gameLifePage
                            << QByteArray(
                                   "进入QQ宝贝官网后注册一个游戏角色\xEF\xBC\x8C稍等一会儿QQ客户端的图标就自动点亮了!");
    QTest::newRow("按钮19") << 18 << reveal << mobileLogin << QByteArray();
    QTest::newRow("按钮20") << 19 << guide
                            << QByteArray(
                                   "http://www.pengyou.com/?http%3A%2F%2Fhome.pengyou.com%2Findex.php%3Fmod%3Dhome")
                            << QByteArray("在朋友网注册一下帐号即可以点亮!");
}

// Each launcher button, found by its name, with what a click does, its address
// and notice; the twenty are all the launcher's buttons.
void TestClickActions::guideRows()
{
    QFETCH(int, index);
    QFETCH(ClickAction, kind);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, notice);

    // The tag has to match the index: index 9 must carry tag "按钮10". A row whose tag and index
    // disagree therefore fails before any lookup.
    const QByteArray name = QTest::currentDataTag();
    QCOMPARE(name, "按钮" + QByteArray::number(index + 1));
    const ControlDefinition *row = launcherControl(name.constData());
    QVERIFY(row);
    QVERIFY(row->click == kind);
    // The stored address is turned into a QByteArray, so the comparison is exact, byte for byte.
    QCOMPARE(QByteArray(row->address), address);
    QCOMPARE(QByteArray(row->notice), notice);
    // Each of the twenty rows checks that the launcher has exactly twenty clickable controls.
    // Together with twenty distinct names, each found, this leaves no clickable button without a
    // row.
    int buttons = 0;
    for (const ControlDefinition &control : tarnelo::launcherWindowDefinition().controls)
        buttons += control.click == ClickAction::None ? 0 : 1;
    QCOMPARE(buttons, 20);
}

void TestClickActions::guideAddressEnds_data()
{
    QTest::addColumn<QByteArray>("expectedEnd");
    QTest::addColumn<bool>("endsAtHost");

    // Each tag starts with the button's name, followed by a space. endsAtHost is true only for the
    // address that stops right after its host.
    QTest::newRow("按钮3 nothing after the host") << QByteArray("://web.qq.com") << true;
    QTest::newRow("按钮1 trailing question mark") << QByteArray("/reg1.html?") << false;
    QTest::newRow("按钮9 trailing percent") << QByteArray("&u1=http%3A%2F%") << false;
}

// The three addresses whose last character is easily "tidied" away.
void TestClickActions::guideAddressEnds()
{
    QFETCH(QByteArray, expectedEnd);
    QFETCH(bool, endsAtHost);

    const QByteArray tag = QTest::currentDataTag();
    // The name is the tag cut at its first space, so "按钮9 trailing percent" looks up "按钮9".
    const ControlDefinition *row = launcherControl(tag.left(tag.indexOf(' ')).constData());
    QVERIFY(row);
    const QByteArray address(row->address);
    QVERIFY2(address.endsWith(expectedEnd), row->address);
    QCOMPARE(address.endsWith("://" + hostOf(address)), endsAtHost);
}

void TestClickActions::sharedRows()
{
    // The lambdas use the lookup result without a null check, so every name passed in must exist
    // on the launcher.
    const auto address = [](const char *name) { return QByteArray(launcherControl(name)->address); };
    const auto notice = [](const char *name) { return QByteArray(launcherControl(name)->notice); };
    QCOMPARE(address("按钮15"), address("按钮16"));
    QCOMPARE(notice("按钮15"), notice("按钮16"));
    QCOMPARE(address("按钮17"), address("按钮18"));
    // The addresses are equal but the notices must differ, so the two notices cannot be merged
    // into one.
    QVERIFY(notice("按钮17") != notice("按钮18"));
    QCOMPARE(address("按钮7"), address("按钮19"));
    QCOMPARE(address("按钮8"), address("按钮19"));
    // Reveal rows carry no notice; every guide row does.
    for (const ControlDefinition &r : tarnelo::launcherWindowDefinition().controls) {
        // The check compares two truth values: an empty notice must occur on exactly the Reveal
        // rows. A Guide row with an empty notice fails, and so does a Reveal row that carries
        // text. Reading the first byte requires each button's notice to point at a string.
        if (r.click != ClickAction::None)
            QVERIFY2((*r.notice == '\0') == (r.click == ClickAction::Reveal), r.name);
    }
}

// Labels, the web box and the notice line do nothing when clicked, and carry
// neither an address nor a notice; push buttons all do something.
void TestClickActions::noClickOnOtherControls()
{
    for (const auto *window : {&tarnelo::launcherWindowDefinition(), &tarnelo::browserWindowDefinition()}) {
        for (const ControlDefinition &control : window->controls) {
            // This applies in both windows: a control is a push button exactly when its click is
            // not None, and every other control must have an empty address and an empty notice.
            const bool button = control.kind == tarnelo::ControlKind::PushButton;
            QVERIFY2(button == (control.click != ClickAction::None), control.name);
            QVERIFY2(button || (*control.address == '\0' && *control.notice == '\0'), control.name);
        }
    }
}

// The network tests resolve exactly hosts::all to loopback: an address on any
// other host would reach the internet.
void TestClickActions::everyAddressIsAsciiOnAKnownHost()
{
    // The set is only as large as the list when no host appears twice in the list.
    const QSet<QByteArray> known = knownHosts();
    QCOMPARE(known.size(), qsizetype(tarnelo::hosts::all.size())); // no host listed twice
    const QList<QByteArray> addresses = allAddresses();
    // The count is twenty launcher buttons plus three browser actions.
    QCOMPARE(addresses.size(), qsizetype(23));
    for (const QByteArray &address : addresses) {
        // Anything non-ASCII in an address has to be percent-encoded, or this check fails.
        QVERIFY2(isPrintableAscii(address), address.constData());
        QVERIFY2(address.startsWith("http://") || address.startsWith("https://"), address.constData());
        // The host must match an entry exactly: a port or an unlisted subdomain fails.
        QVERIFY2(known.contains(hostOf(address)), address.constData());
    }
}

// Hosts named inside a query (the log-in targets) count as used too.
void TestClickActions::everyKnownHostIsUsed()
{
    // One joined buffer lets each host be searched once across all addresses. A host counts as
    // used if it follows "//", or if it sits between two encoded slashes, as in
    // "i_url=http%3A%2F%2Fpt.3g.qq.com%2Fs". The search is by substring, so "//" followed by the
    // name only shows that the name starts a host there.
    const QByteArray all = allAddresses().join(' ');
    for (std::string_view host : tarnelo::hosts::all) {
        const QByteArray name(host.data(), qsizetype(host.size()));
        QVERIFY2(all.contains("%2F" + name + "%2F") || all.contains("//" + name), name.constData());
    }
}

// The browser's three actions are named like the first three launcher buttons, but actionRows
// looks them up in the browser window instead.
void TestClickActions::actionRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("按钮1") << 0
                           << QByteArray("http://apps.game.qq.com/cgi-bin/dnf/lighticon/"
                                         "DnfIcon.cgi?sAreaId=2&sRoleId=25507&iType=2&_=1342236415531");
    QTest::newRow("按钮2") << 1
                           << QByteArray("http://xy.qq.com/cgi-bin/act/a20100812icon/"
                                         "hide_icon.cgi?rid=0.09644990139701243&cmd=1&area=229&role=64457769666840392");
    QTest::newRow("按钮3") << 2
                           << QByteArray(
                                  "http://sns.video.qq.com/fcgi-bin/liveportal/dian?t=1&otype=json&callback=jsonp");
}

void TestClickActions::actionRows()
{
    QFETCH(int, index);
    QFETCH(QByteArray, address);

    const QByteArray name = QTest::currentDataTag();
    // As in guideRows, the tag must equal "按钮" followed by index + 1.
    QCOMPARE(name, "按钮" + QByteArray::number(index + 1));
    const ControlDefinition *row = controlNamed(tarnelo::browserWindowDefinition(), name.constData());
    QVERIFY(row);
    QVERIFY(row->click == ClickAction::IconRequest);
    QCOMPARE(QByteArray(row->address), address);
    // Icon requests carry no notice, so the notice must be empty.
    QCOMPARE(QByteArray(row->notice), QByteArray());
    // The testing helper has to give back the same bytes for this name as the control's own
    // address.
    QCOMPARE(tarnelo::testing::iconRequestOf(name.constData()), address);
}

// The test runs under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestClickActions)
#include "tst_clickactions.moc"
