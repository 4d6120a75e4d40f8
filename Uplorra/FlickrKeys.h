#pragma once
// The service's parameter names, methods and reply keys, each spelled once.

inline constexpr const char* kFlickrAPIKeyParameter = "api_key";
inline constexpr const char* kFlickrAuthTokenParameter = "auth_token";
inline constexpr const char* kFlickrSignatureParameter = "api_sig";
inline constexpr const char* kFlickrMethodParameter = "method";
inline constexpr const char* kFlickrFrobParameter = "frob";
inline constexpr const char* kFlickrPermsParameter = "perms";

inline constexpr const char* kFlickrRESTPath = "/services/rest/";
inline constexpr const char* kFlickrUploadPath = "/services/upload/";
inline constexpr const char* kFlickrAuthPath = "/services/auth/";
inline constexpr const char* kFlickrUploadEditPath = "/photos/upload/edit/";

inline constexpr const char* kFlickrUploadMethod = "flickr.upload";
inline constexpr const char* kFlickrGetFrobMethod = "flickr.auth.getFrob";
inline constexpr const char* kFlickrGetTokenMethod = "flickr.auth.getToken";
inline constexpr const char* kFlickrCheckTokenMethod = "flickr.auth.checkToken";
inline constexpr const char* kFlickrGetUploadStatusMethod = "flickr.people.getUploadStatus";
inline constexpr const char* kFlickrGetInfoMethod = "flickr.people.getInfo";
inline constexpr const char* kFlickrGetPhotosetListMethod = "flickr.photosets.getList";
inline constexpr const char* kFlickrAddPhotoMethod = "flickr.photosets.addPhoto";
inline constexpr const char* kFlickrCreatePhotosetMethod = "flickr.photosets.create";

// The error domain of the service's own error replies, whose code is the service's error code.
inline constexpr const char* kFlickrServiceErrorDomain = "NSOSStatusErrorDomain";
// The service's code for a token it does not accept (expired, revoked or unknown).
inline constexpr int kFlickrInvalidTokenCode = 98;

// Account information gathered while a token is validated.
inline constexpr const char* kFlickrInfoUsername = "kFlickrInfoUsername";
inline constexpr const char* kFlickrIsPro = "kFlickrIsPro";
inline constexpr const char* kFlickrMaxKB = "kFlickrMaxKB";
inline constexpr const char* kFlickrUsedKB = "kFlickrUsedKB";
inline constexpr const char* kFlickrSetsCreated = "kFlickrSetsCreated";
inline constexpr const char* kFlickrSetsRemaining = "kFlickrSetsRemaining";
inline constexpr const char* kFlickrPhotosets = "kFlickrPhotosets";
// Keys of one photoset in kFlickrPhotosets, and of a newly created photoset.
inline constexpr const char* kFlickrPhotosetTitle = "Title";
inline constexpr const char* kFlickrPhotosetID = "PhotoSetID";
inline constexpr const char* kFlickrCreatedPhotosetID = "PhotosetID";
