#pragma once

#include <memory>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CScriptBlock;
class ILayer;

// The image layer of a tag's "file" and optional grey "mask", loaded through
// the surface cache, with its anchor at the image's centre. A mask of
// another size is left out. Null after logging the not-found-or-unsupported
// message for the file or the mask (a colour mask is refused too); every
// use of the cache a failure took is given back.
std::shared_ptr<ILayer> LoadImageLayer(CNavarel& engine, CGraphicContext& graphics, const CScriptBlock& block);

}  // namespace navarel
