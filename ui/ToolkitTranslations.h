#pragma once

// The toolkit's own texts (the buttons of the boxes, the file chooser's
// labels) are Chinese like the program's, whatever the user's locale.
void useChineseToolkitTexts();
