<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>tarnelo::CannotOpenBox</name>
    <message>
        <source>The browser window cannot open.</source>
        <translation>无法打开浏览器窗口。</translation>
    </message>
</context>
<context>
    <name>tarnelo::CaptionFont</name>
    <message>
        <source>no installed font has the Chinese characters of the captions, which show as boxes; install a Chinese font, such as the package fonts-wqy-zenhei or fonts-noto-cjk.</source>
        <translation>没有已安装的字体包含界面文字所需的中文字符，界面文字会显示为方框；请安装中文字体，例如软件包 fonts-wqy-zenhei 或 fonts-noto-cjk。</translation>
    </message>
</context>
<context>
    <name>tarnelo::Main</name>
    <message>
        <source>tarnelo: DISPLAY is not set, so there is no X display to open; start Tarnelo in an X session, or set DISPLAY to a running X server.</source>
        <translation>tarnelo: 未设置 DISPLAY，没有可以打开的 X 显示；请在 X 会话中启动 Tarnelo，或者把 DISPLAY 设为一个正在运行的 X 服务器。</translation>
    </message>
    <message>
        <source>tarnelo: cannot open the X display &quot;%1&quot;; set DISPLAY to a running X server.</source>
        <translation>tarnelo: 无法打开 X 显示 &quot;%1&quot;；请把 DISPLAY 设为一个正在运行的 X 服务器。</translation>
    </message>
</context>
<context>
    <name>tarnelo::ModuleLoader</name>
    <message>
        <source>Reinstall Tarnelo (the tarnelo package) to bring the module and the libraries it needs back. The launcher keeps working.</source>
        <translation>请重新安装 Tarnelo（tarnelo 软件包），以恢复该模块及其所需的库。主窗口仍可正常使用。</translation>
    </message>
    <message>
        <source>Tarnelo could not load its web engine module: %1</source>
        <translation>Tarnelo 无法加载它的网页引擎模块：%1</translation>
    </message>
    <message>
        <source>%1 is not Tarnelo&apos;s web engine module: %2</source>
        <translation>%1 不是 Tarnelo 的网页引擎模块：%2</translation>
    </message>
</context>
<context>
    <name>tarnelo::PageRecovery</name>
    <message>
        <source>This page stopped working</source>
        <translation>网页已停止运行</translation>
    </message>
    <message>
        <source>The process that shows the page ended unexpectedly twice in a short time, so Tarnelo did not load it again by itself.</source>
        <translation>显示网页的进程在短时间内两次意外退出，所以 Tarnelo 没有再自动重新加载。</translation>
    </message>
    <message>
        <source>Load the page again</source>
        <translation>重新加载网页</translation>
    </message>
</context>
<context>
    <name>tarnelo::SandboxCheck</name>
    <message>
        <source>Tarnelo is running as root, and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, as root.</source>
        <translation>Tarnelo 正以 root 身份运行，而它的网页引擎在 root 身份下不会启动沙盒（沙盒把网页与系统的其余部分隔离开）。</translation>
    </message>
    <message>
        <source>Tarnelo was started with changed user or group ids (set-user-ID or set-group-ID), and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, that way.</source>
        <translation>Tarnelo 启动时更改了用户或组 ID（set-user-ID 或 set-group-ID），它的网页引擎在这种情况下不会启动沙盒（沙盒把网页与系统的其余部分隔离开）。</translation>
    </message>
    <message>
        <source>Start Tarnelo as a normal user. If it has to run as root, set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</source>
        <translation>请以普通用户身份启动 Tarnelo。如果必须以 root 身份运行，请在启动前设置 QTWEBENGINE_DISABLE_SANDBOX=1，但要清楚网页届时将失去这层保护。</translation>
    </message>
    <message>
        <source>Start Tarnelo as a normal user, without set-user-ID or set-group-ID. Or set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</source>
        <translation>请以普通用户身份启动 Tarnelo，不要使用 set-user-ID 或 set-group-ID；或者在启动前设置 QTWEBENGINE_DISABLE_SANDBOX=1，但要清楚网页届时将失去这层保护。</translation>
    </message>
</context>
</TS>
