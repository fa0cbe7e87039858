/*
 * Runs Windows programs under Wine on a private X server and turns what the helper programs print
 * into structures. A session has to be started first: it holds the server and the prefix that the
 * programs are started with, and stopping it ends Wine before the prefix is deleted. Helpers that
 * run to their end go through run_windows_program, and their output is parsed line by line; a
 * caller that needs a program to keep running holds its program_run itself. Time limits are given
 * unscaled and multiplied on the way to the wait.
 */
#include "wine_session.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "x_inspection.h"

std::string saver_scr_path(void)
{
    return SORVANE_SCR;
}

std::string saver_without_graphics_modes_scr_path(void)
{
    return SORVANE_SCR_WITHOUT_GRAPHICS_MODES;
}

std::string saver_slow_end_scr_path(void)
{
    return SORVANE_SCR_SLOW_END;
}

std::string host_window_exe_path(void)
{
    return SORVANE_HOST_WINDOW_EXE;
}

std::string window_probe_exe_path(void)
{
    return SORVANE_WINDOW_PROBE_EXE;
}

std::string name_holder_exe_path(void)
{
    return SORVANE_NAME_HOLDER_EXE;
}

std::string monitor_list_exe_path(void)
{
    return SORVANE_MONITOR_LIST_EXE;
}

std::string linux_resource_file_path(void)
{
    return SORVANE_RES_FILE;
}

// Wine asks for no downloads and prints nothing of its own; WINDIR is the
// prefix's, never the test's.
static std::vector<std::string> wine_environment(const wine_session &session)
{
    // The empty load order disables mscoree and mshtml, and without them Wine does not offer to
    // install Mono or Gecko.
    return {"WINELOADER=" SORVANE_WINE, "WINEPREFIX=" + session.prefix, "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=", "WINDIR"};
}

// Shell assignments that hold only for the one command they precede, so they are repeated before
// each command of a line.
static std::string wine_command_prefix(const wine_session &session)
{
    return "WINEPREFIX=" + shell_quoted(session.prefix) + " WINEDEBUG=-all ";
}

bool start_wine_session(wine_session *session, const std::string &geometry)
{
    if (!start_x_server(&session->server, geometry))
        return false;
    char directory[] = "/tmp/sorvane-wine-XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return false;
    // Set before the copy, so that stop_wine_session can still remove the directory when the copy
    // fails. On failure the caller has to stop the session all the same, since the X server is
    // already running.
    session->prefix = std::string(directory) + "/prefix";
    return std::system((shell_quoted(SORVANE_COPY_PREFIX) + " " + shell_quoted(SORVANE_WINE_PREFIX) + " " + shell_quoted(session->prefix))
                           .c_str()) == 0;
}

bool start_wine_session_on_monitors(wine_session *session, const std::string &geometry, int monitors)
{
    int width = 0, height = 0, depth = 0;
    if (std::sscanf(geometry.c_str(), "%dx%dx%d", &width, &height, &depth) != 3 || monitors < 1)
        return false;
    // Two monitors of "640x480x16" need a screen of "1280x480x16", which is then split into two of
    // 640x480.
    if (!start_wine_session(session, std::to_string(width * monitors) + "x" + std::to_string(height) + "x" +
                                         std::to_string(depth)) ||
        !split_into_monitors(session->server, monitors, width, height))
        return false;
    // Read when the session's wineserver starts, before any Wine program.
    std::ofstream registry(session->prefix + "/user.reg", std::ios::app);
    // The file keeps backslashes in key names doubled, hence four in the literal. The leading
    // newline sets the section apart from whatever the file ended with.
    registry << "\n[Software\\\\Wine\\\\X11 Driver]\n\"UseXRandR\"=\"N\"\n";
    return registry.good();
}

std::vector<win32_monitor> list_monitors(const wine_session &session)
{
    int code = 0;
    std::istringstream lines(run_windows_program(session, monitor_list_exe_path(), {}, &code));
    std::vector<win32_monitor> monitors;
    std::string kind, role;
    win32_monitor monitor;
    // Stops at the first line of another kind or with a field missing; a run that did not end
    // gives an empty list.
    while (lines >> kind && kind == "monitor" &&
           lines >> monitor.left >> monitor.top >> monitor.right >> monitor.bottom >> role) {
        monitor.primary = role == "primary";
        monitors.push_back(monitor);
    }
    return monitors;
}

void stop_wine_session(wine_session *session)
{
    // The order matters: -k ends the session's processes and -w waits until its wineserver is
    // gone, so that nothing still writes to the prefix while it is removed. The X server goes
    // last. Clearing the prefix makes a second call skip this part.
    if (!session->prefix.empty()) {
        const std::string wine = wine_command_prefix(*session);
        std::system((wine + "wineserver -k >/dev/null 2>&1; " + wine + "wineserver -w >/dev/null 2>&1").c_str());
        // Cuts "/prefix" off, leaving the directory that mkdtemp made.
        const std::string directory = session->prefix.substr(0, session->prefix.rfind('/'));
        std::system(("rm -rf " + shell_quoted(directory)).c_str());
        session->prefix.clear();
    }
    stop_x_server(&session->server);
}

std::string windows_directory(const wine_session &session)
{
    return session.prefix + "/drive_c/windows";
}

bool start_windows_program(program_run *run, const wine_session &session, const std::string &executable,
                           const std::vector<std::string> &args)
{
    std::vector<std::string> wine_args = {executable};
    wine_args.insert(wine_args.end(), args.begin(), args.end());
    return start_program(run, &session.server, SORVANE_WINE, wine_args, wine_environment(session));
}

// Applied once, inside wait_for_windows_exit and wait_within. A caller that passes them an already
// scaled time would have it multiplied twice: with a factor of 5, 20000 ms would become 500000
// instead of 100000.
int wine_time_ms(int timeout_ms)
{
    return timeout_ms * SORVANE_WINE_TIME_FACTOR;
}

bool wait_for_windows_exit(program_run *run, int timeout_ms, int *exit_code)
{
    return wait_for_exit(run, wine_time_ms(timeout_ms), exit_code);
}

std::string run_windows_program(const wine_session &session, const std::string &executable,
                                const std::vector<std::string> &args, int *exit_code, int timeout_ms)
{
    program_run run;
    *exit_code = -1000;
    if (!start_windows_program(&run, session, executable, args))
        return "";
    std::string output;
    // A program that ends with a nonzero code still has its output returned; only one that
    // outlasts the limit gives "" and -1000.
    if (wait_for_windows_exit(&run, timeout_ms, exit_code))
        output = program_output(&run);
    else
        *exit_code = -1000;
    end_program(&run);
    return output;
}

// The tab ends the fields, so the text after it may hold spaces. "child 70 64 10 20 75 23 1
// 50010000 Button", a tab and "OK" give id 1, style 0x50010000 and text "OK". Only the style is
// hexadecimal.
static bool parse_window_line(const std::string &line, win32_window *window)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    std::istringstream fields(line.substr(0, tab));
    std::string kind;
    fields >> kind;
    if (kind == "window") {
        window->top_level = true;
        fields >> window->handle >> window->owner >> window->x >> window->y >> window->width >> window->height >>
            window->class_name;
    } else if (kind == "child") {
        fields >> window->handle >> window->parent >> window->x >> window->y >> window->width >> window->height >>
            window->id >> std::hex >> window->style >> std::dec >> window->class_name;
    } else {
        return false;
    }
    window->text = line.substr(tab + 1);
    return !fields.fail();
}

std::vector<win32_window> list_windows(const wine_session &session)
{
    int code = 0;
    std::istringstream lines(run_windows_program(session, window_probe_exe_path(), {"windows"}, &code));
    std::vector<win32_window> windows;
    std::string line;
    while (std::getline(lines, line)) {
        // Windows programs end lines with CR LF and getline removes only the LF; a CR left on the
        // text would defeat every exact comparison.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        win32_window window;
        if (parse_window_line(line, &window))
            windows.push_back(window);
    }
    return windows;
}

std::string foreground_text(const wine_session &session)
{
    int code = 0;
    std::string line = run_windows_program(session, window_probe_exe_path(), {"foreground"}, &code);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    const std::size_t tab = line.find('\t');
    return code == 0 && tab != std::string::npos ? line.substr(tab + 1) : std::string();
}

bool wait_for_top_level(const wine_session &session, const std::string &class_name, const std::string &text,
                        int timeout_ms, win32_window *found)
{
    // Each poll runs the probe afresh. *found is written only on a match.
    return wait_within(
        [&] {
            for (const win32_window &window : list_windows(session))
                if (window.top_level && window.class_name == class_name && window.text == text) {
                    *found = window;
                    return true;
                }
            return false;
        },
        timeout_ms);
}

// Relies on the listing putting descendants right after their top-level window: in A, a1, B, b1,
// asking for B gives b1. Nested descendants are included, and an unknown handle gives an empty
// list.
std::vector<win32_window> children_of(const std::vector<win32_window> &windows, unsigned long window)
{
    std::vector<win32_window> children;
    bool inside = false;
    for (const win32_window &each : windows) {
        if (each.top_level)
            inside = each.handle == window;
        else if (inside)
            children.push_back(each);
    }
    return children;
}

bool message_box_parts(const wine_session &session, const win32_window &box, const std::string &text,
                       win32_window *ok, std::string *why)
{
    bool text_found = false;
    int buttons = 0;
    for (const win32_window &part : children_of(list_windows(session), box.handle)) {
        if (part.text == text)
            text_found = true;
        // Counts every button but copies only the first, so *ok may be filled even when the result
        // is false.
        if (part.class_name == "Button" && buttons++ == 0)
            *ok = part;
    }
    if (!text_found)
        *why = "no \"" + text + "\" in the message box";
    else if (buttons != 1 || ok->text != "OK")
        *why = "not one button, OK, in the message box";
    return text_found && buttons == 1 && ok->text == "OK";
}

std::string x_window_named(const wine_session &session, const std::string &title)
{
    // The title is matched as a regular expression inside single quotes, and the anchors keep
    // longer titles out.
    return output_on_display(session.server,
                             "xdotool search --name '^" + title + "$' 2>/dev/null | head -n1");
}

bool send_close_box_click(const wine_session &session, const std::string &title)
{
    const std::string window = x_window_named(session, title);
    x_client client;
    if (window.empty() || !connect_x_client(&client, session.server))
        return false;
    // True means that the request was sent, not that the window has closed.
    const bool sent = send_close_request(&client, std::stoul(window));
    disconnect_x_client(&client);
    return sent;
}
