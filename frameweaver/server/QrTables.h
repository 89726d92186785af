#pragma once
// The fixed tables of ISO/IEC 18004 that the encoder needs: block structure, capacities,
// alignment pattern centres and character-count lengths.

#include <vector>

#include "frameweaver/server/QrEncoder.h"

// 0 for versions 1-9, 1 for 10-26, 2 for 27-40.
int QrVersionGroup(int version);

// Length of the character-count field of a mode in a version group.
int QrCountBits(QrMode mode, int group);

// Error-correction codewords per block, and the number of blocks.
int QrEccPerBlock(int version, int level);
int QrBlockCount(int version, int level);

// Modules left for codewords once the function patterns are drawn.
int QrRawDataModules(int version);

// Row and column positions of the alignment pattern centres (empty for version 1).
std::vector<int> QrAlignmentPositions(int version);
