#pragma once

#include <string>
#include <vector>

class QWidget;

/// What the host does natively around Qt: one file per system, chosen by CMake.
namespace HostPlatform {

/// Before QApplication: crash handling, console, COM.
void prepareProcess();
/// Once the main window exists: drops from the file manager, title-bar theme.
void prepareWindow(QWidget &window);
/// After the event loop.
void finishProcess();
/// In a later start about to hand over to the running one: lets that one come to the front.
void allowForeground();
/// The arguments handed to the application: UTF-8, without the program name.
std::vector<std::string> applicationArguments(int argc, char **argv);

} // namespace HostPlatform
