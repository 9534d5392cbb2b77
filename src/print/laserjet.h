// The HP LaserJet driver: a line as 24 PCL raster rows at 150 dots per inch.
#pragma once

// Renders the line into the PrinterBuffer (24 rows of 140 bytes) and sends
// each row as ESC *b<w>W and its w bytes. 0, or 1 at the first failed send.
int RenderLaserJet(const char* line);
