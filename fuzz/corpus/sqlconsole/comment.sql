SELECT 1 -- a; b
/* ; */ FROM "price.db"