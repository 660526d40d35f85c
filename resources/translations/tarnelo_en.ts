<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>tarnelo::CannotOpenBox</name>
    <message>
        <source>The browser window cannot open.</source>
        <translation>The browser window cannot open.</translation>
    </message>
</context>
<context>
    <name>tarnelo::CaptionFont</name>
    <message>
        <source>no installed font has the Chinese characters of the captions, which show as boxes; install a Chinese font, such as the package fonts-wqy-zenhei or fonts-noto-cjk.</source>
        <translation>no installed font has the Chinese characters of the captions, which show as boxes; install a Chinese font, such as the package fonts-wqy-zenhei or fonts-noto-cjk.</translation>
    </message>
</context>
<context>
    <name>tarnelo::Main</name>
    <message>
        <source>tarnelo: DISPLAY is not set, so there is no X display to open; start Tarnelo in an X session, or set DISPLAY to a running X server.</source>
        <translation>tarnelo: DISPLAY is not set, so there is no X display to open; start Tarnelo in an X session, or set DISPLAY to a running X server.</translation>
    </message>
    <message>
        <source>tarnelo: cannot open the X display &quot;%1&quot;; set DISPLAY to a running X server.</source>
        <translation>tarnelo: cannot open the X display &quot;%1&quot;; set DISPLAY to a running X server.</translation>
    </message>
</context>
<context>
    <name>tarnelo::ModuleLoader</name>
    <message>
        <source>Reinstall Tarnelo (the tarnelo package) to bring the module and the libraries it needs back. The launcher keeps working.</source>
        <translation>Reinstall Tarnelo (the tarnelo package) to bring the module and the libraries it needs back. The launcher keeps working.</translation>
    </message>
    <message>
        <source>Tarnelo could not load its web engine module: %1</source>
        <translation>Tarnelo could not load its web engine module: %1</translation>
    </message>
    <message>
        <source>%1 is not Tarnelo&apos;s web engine module: %2</source>
        <translation>%1 is not Tarnelo&apos;s web engine module: %2</translation>
    </message>
</context>
<context>
    <name>tarnelo::PageRecovery</name>
    <message>
        <source>This page stopped working</source>
        <translation>This page stopped working</translation>
    </message>
    <message>
        <source>The process that shows the page ended unexpectedly twice in a short time, so Tarnelo did not load it again by itself.</source>
        <translation>The process that shows the page ended unexpectedly twice in a short time, so Tarnelo did not load it again by itself.</translation>
    </message>
    <message>
        <source>Load the page again</source>
        <translation>Load the page again</translation>
    </message>
</context>
<context>
    <name>tarnelo::SandboxCheck</name>
    <message>
        <source>Tarnelo is running as root, and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, as root.</source>
        <translation>Tarnelo is running as root, and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, as root.</translation>
    </message>
    <message>
        <source>Tarnelo was started with changed user or group ids (set-user-ID or set-group-ID), and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, that way.</source>
        <translation>Tarnelo was started with changed user or group ids (set-user-ID or set-group-ID), and its web engine does not start its sandbox, which keeps web pages apart from the rest of the system, that way.</translation>
    </message>
    <message>
        <source>Start Tarnelo as a normal user. If it has to run as root, set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</source>
        <translation>Start Tarnelo as a normal user. If it has to run as root, set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</translation>
    </message>
    <message>
        <source>Start Tarnelo as a normal user, without set-user-ID or set-group-ID. Or set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</source>
        <translation>Start Tarnelo as a normal user, without set-user-ID or set-group-ID. Or set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it, knowing that web pages then run without that protection.</translation>
    </message>
</context>
</TS>
