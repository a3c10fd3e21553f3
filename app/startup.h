// The start-up sequence: settings defaults, remembered folders, the plug-in host
// and its libraries, shipped styles and masks, the stored style selection and the
// writers' default settings. Everything a window is not needed for.
#pragma once

namespace velmora::app {

// Runs the start-up steps once per process; later calls do nothing. Fatal errors
// (no installation folder) end the process as the start-up rules say.
void StartUp();

}  // namespace velmora::app
