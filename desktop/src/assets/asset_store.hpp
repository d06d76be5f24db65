#pragma once
namespace corvanta::assets {

class AssetStore;
const AssetStore& embedded_store();

}  // namespace corvanta::assets
