/* The resource IDs of the editor's pictures, read by flickwise.rc and by the
   editor. Plain defines, so that the resource compiler can read them too. */
#ifndef FLICKWISE_PICTURE_IDS_H
#define FLICKWISE_PICTURE_IDS_H

#define FW_BACKGROUND_PICTURE 128
#define FW_TRACK_PICTURE 129
#define FW_HANDLE_PICTURE 130
#define FW_IMPLODE_PICTURE 131
#define FW_LINK_PICTURE 132

#ifndef RC_INVOKED
#include <cstdint>

enum PictureId : int32_t {
    kBackgroundPicture = FW_BACKGROUND_PICTURE,
    kTrackPicture = FW_TRACK_PICTURE,
    kHandlePicture = FW_HANDLE_PICTURE,
    kImplodePicture = FW_IMPLODE_PICTURE,
    kLinkPicture = FW_LINK_PICTURE,
};
#endif

#endif
